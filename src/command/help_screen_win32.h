// The usage screen of the running program, on its standard output.
#pragma once

#include "command/help_request.h"

namespace nuvo {

// Writes the screen for request to standard output, named after the
// program's own file. A refused write raises the input/output failure; the
// last buffered bytes are handed over at the end of the run.
void ShowHelpScreen(HelpRequest request);

}  // namespace nuvo
