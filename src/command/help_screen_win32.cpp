#include "command/command_line.h"
#include "command/help_screen.h"
#include "nuvo/ansi_win32.h"
#include "nuvo/end_run.h"

namespace nuvo {

void ShowHelpScreen(HelpRequest request) {
    WriteHelpScreen(request, ArgumentAt(0), SystemLeadBytes(), StandardOutput());
    EndRun(0);
}

}  // namespace nuvo
