// The usage screen, written to standard output for a help request.
#pragma once

#include "command/help_request.h"

namespace nuvo {

// Writes the short or the detailed screen and ends the run with status 0.
[[noreturn]] void ShowHelpScreen(HelpRequest request);

}  // namespace nuvo
