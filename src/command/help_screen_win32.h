// The usage screen of the running program, on its standard output.
#pragma once

#include "command/help_request.h"

namespace nuvo {

// Writes the screen for request to standard output, named after the
// program's own file, and ends the run with status 0; the last buffered
// bytes are handed over there. A refused write raises the input/output
// failure instead.
[[noreturn]] void ShowHelpScreen(HelpRequest request);

}  // namespace nuvo
