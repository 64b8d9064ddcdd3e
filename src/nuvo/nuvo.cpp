// nuvo: copies what is piped or redirected into it to the Windows clipboard.
#include "command/command_line_win32.h"
#include "command/help_screen_win32.h"
#include "run/end_run_win32.h"
#include "capture/capture_win32.h"
#include "clipboard/clipboard.h"
#include "capture/copy_guard_win32.h"

namespace {

void Run() {
    using namespace nuvo;
    // The copy text never outlives the run, and after a failure it is gone
    // before the report is written.
    AtEndOfRun(DiscardCopyText);
    AtEndOfRun(FreeClipboard);
    const HelpRequest request = GetHelpRequest();
    if (request != kNoArguments && request != kNoHelp) {
        ShowHelpScreen(request);
        EndRun(0);
    }
    if (FindSwitch("H") != 0) {
        HeadOnly = true;
    }
    if (FindSwitch("T") != 0) {
        TailOnly = true;
    }
    CaptureInput();
    {
        const PlacementHold hold;
        PlaceOnClipboard(CopyText);
    }
    EndRun(0);
}

}  // namespace

int main() { nuvo::RunProgram(Run); }
