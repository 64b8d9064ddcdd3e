// Placeholder until the command line is read: no arguments, no switches.
#include "command/help_request.h"
#include "command/help_screen.h"
#include "command/standard_output.h"
#include "nuvo/end_run.h"

namespace nuvo {

HelpRequest GetHelpRequest() { return kNoArguments; }
std::size_t FindSwitch(std::string_view) { return 0; }
void ShowHelpScreen(HelpRequest) { EndRun(0); }
void HandOverOutput() {}

}  // namespace nuvo
