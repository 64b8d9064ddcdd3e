// placement_probe: nuvo's copy run (capture, the guard, placement, the end of
// the run) that lingers, so that a Ctrl+C raised once the clipboard holds the
// text surely finds the run at the stage asked for:
//
//   placement_probe.exe after     2 s after placement, before the run ends
//   placement_probe.exe during    2 s inside placement, once the clipboard is
//                                 closed, before placement counts as ended
//
// Either way the run must end with status 0 and the text placed whole.
//
//   placement_probe.exe closed    the console closed (CTRL_CLOSE_EVENT, handed
//                                 to the installed handler on a thread of its
//                                 own, as the system would) once placement
//                                 has begun; a placement that then fails (the
//                                 clipboard held by another program) must end
//                                 with its report and status 1, not 0
#include <windows.h>

#include <cstring>

#include "run/end_run_win32.h"
#include "capture/capture_win32.h"
#include "clipboard/clipboard.h"
#include "capture/copy_guard_win32.h"

namespace {

constexpr DWORD kLinger = 2000;
bool During = false;
bool Closed = false;

DWORD WINAPI CloseConsole(void*) {
    return static_cast<DWORD>(nuvo::HandleControlEvent(CTRL_CLOSE_EVENT));
}

void Run() {
    nuvo::GuardCopy();
    nuvo::AtEndOfRun([](void*) { nuvo::DiscardCopyText(); });
    nuvo::AtEndOfRun([](void*) { nuvo::FreeClipboard(); });
    nuvo::CaptureInput();
    {
        const nuvo::PlacementHold hold;
        if (Closed) {
            const HANDLE thread = CreateThread(nullptr, 0, CloseConsole, nullptr, 0, nullptr);
            if (thread != nullptr) {
                CloseHandle(thread);
            }
            Sleep(200);
        }
        nuvo::PlaceOnClipboard(nuvo::CopyText);
        if (During) {
            Sleep(kLinger);
        }
    }
    if (!During) {
        Sleep(kLinger);
    }
    nuvo::EndRun(0);
}

}  // namespace

int main(int argc, char** argv) {
    During = argc > 1 && std::strcmp(argv[1], "during") == 0;
    Closed = argc > 1 && std::strcmp(argv[1], "closed") == 0;
    nuvo::RunProgram(Run);
}
