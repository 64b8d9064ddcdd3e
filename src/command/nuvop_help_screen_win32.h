// nuvop's usage screen, for the running program.
#pragma once

#include "output/standard_output.h"

namespace nuvo {

// Writes nuvop's screen to out (standard output's buffer, as nuvop's one
// writer hands it), named after the program's own file, as ShowHelpScreen
// does nuvo's.
void ShowNuvopHelpScreen(OutputBuffer& out);

}  // namespace nuvo
