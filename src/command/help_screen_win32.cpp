/*
 * Feeds the running program's path and lead bytes to the help screen, then ends the run.
 */
#include "command/help_screen_win32.h"

#include "base/ansi_win32.h"
#include "command/command_line_win32.h"
#include "command/help_screen.h"
#include "output/standard_output_win32.h"
#include "run/end_run_win32.h"

namespace nuvo {

void ShowHelpScreen(HelpRequest request) {
    // The temporary path strings live until this call returns.
    WriteHelpScreen(request, ArgumentAt(0), SystemLeadBytes(), StandardOutput(),
                    UnicodeArgument0());
    EndRun(0);
}

}  // namespace nuvo
