/*
 * Passes the running program's path, in both encodings, to nuvop's screen and returns to the
 * caller.
 */
#include "command/nuvop_help_screen_win32.h"

#include "base/ansi_win32.h"
#include "command/command_line_win32.h"
#include "command/nuvop_help_screen.h"

namespace nuvo {

void ShowNuvopHelpScreen(OutputBuffer& out) {
    WriteNuvopHelpScreen(ArgumentAt(0), SystemLeadBytes(), out, UnicodeArgument0());
}

}  // namespace nuvo
