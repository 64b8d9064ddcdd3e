#include "command/nuvop_help_screen_win32.h"

#include "base/ansi_win32.h"
#include "command/command_line_win32.h"
#include "command/nuvop_help_screen.h"
#include "output/standard_output_win32.h"

namespace nuvo {

void ShowNuvopHelpScreen() {
    WriteNuvopHelpScreen(ArgumentAt(0), SystemLeadBytes(), StandardOutput());
}

}  // namespace nuvo
