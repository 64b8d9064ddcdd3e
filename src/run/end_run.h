// The end of every run, and the failure path that leads to it.
#pragma once

#include "base/failure.h"

namespace nuvo {

// Marks the run as a console run and readies the failure path: the program's
// own top-level filter, and the texts that reporting exhausted memory needs.
void StartRun();

// Hands over what standard output still holds (a failure there is ignored),
// frees the platform objects and ends the process with status. Never returns.
[[noreturn]] void EndRun(unsigned status);

// Writes the three-line report of failure on standard error and ends the run
// with status 1; hands a failure declined by the system to its debugger.
[[noreturn]] void FailurePath(Failure failure);

}  // namespace nuvo
