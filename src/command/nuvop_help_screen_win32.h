// nuvop's usage screen, on the running program's standard output.
#pragma once

namespace nuvo {

// Writes nuvop's screen to standard output, named after the program's own
// file, as ShowHelpScreen does nuvo's.
void ShowNuvopHelpScreen();

}  // namespace nuvo
