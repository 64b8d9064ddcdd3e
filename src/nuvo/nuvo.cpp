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
    // From the first moment a Ctrl+C or Ctrl+Break ends the run with the
    // status that says the clipboard was left as it was, not by the system's
    // default handling, which differs between Windows and Wine; the
    // placement hold below is what the handler waits for.
    GuardCopy();
    // The copy text never outlives the run, and after a failure it is gone
    // before the report is written.
    AtEndOfRun([](void*) { DiscardCopyText(); });
    AtEndOfRun([](void*) { FreeClipboard(); });
    const HelpRequest request = GetHelpRequest();
    if (request != kNoArguments && request != kNoHelp) {
        ShowHelpScreen(request);  // ends the run with status 0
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
