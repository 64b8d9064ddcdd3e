// The program's own top-level exception filter: a fault that nothing caught
// takes the failure path, on a thread with a stack of its own.
#pragma once

namespace nuvo {

void InstallFaultFilter();

// Puts back the filter that was there before InstallFaultFilter.
void RestoreSystemFilter();

}  // namespace nuvo
