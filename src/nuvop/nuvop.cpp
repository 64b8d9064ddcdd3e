// nuvop: writes the text on the Windows clipboard to standard output.
#include <string_view>

#include "base/ansi_win32.h"
#include "base/failure.h"
#include "command/command_line_win32.h"
#include "command/nuvop_help_screen_win32.h"
#include "command/standard_output_win32.h"
#include "run/end_run_win32.h"
#include "transfer/clipboard.h"

namespace {

void Run() {
    using namespace nuvo;
    AtEndOfRun(FreeClipboard);
    const HelpRequest request = GetHelpRequest();
    if (request != kNoArguments && request != kNoHelp) {
        ShowNuvopHelpScreen();
        EndRun(0);
    }
    // Written from the clipboard's own block while it is locked: however
    // large the text, nothing of it is copied.
    ReadClipboardText([](std::string_view text) {
        StandardOutput().WriteThrough(text, SystemLeadBytes());
        CheckIo();
    });
    EndRun(0);
}

}  // namespace

int main() { nuvo::RunProgram(Run); }
