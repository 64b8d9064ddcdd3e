#include "capture/copy_guard_win32.h"

#include <windows.h>

#include <exception>

#include "base/failure.h"
#include "capture/copy_guard.h"

namespace nuvo {

namespace {

// The stage, shared by the main thread and the threads that the system starts
// in the process for each control event. Each change away from capturing is
// one interlocked exchange, so that an event and the start of placement
// cannot both win.
constexpr LONG kCapturing = 0;
constexpr LONG kStopped = 1;  // an event has ended the run; placement never begins
constexpr LONG kPlacing = 2;
constexpr LONG kPlaced = 3;
volatile LONG Stage = kCapturing;

HANDLE Cancelled = nullptr;  // manual-reset, set right before the handler ends the process
HANDLE Placed = nullptr;     // manual-reset, set once placement has ended, however it ended
// The status the run ends with once placement has ended: 1 when a failure
// left it, whose report follows.
volatile LONG EarnedStatus = 0;

static_assert(kCtrlCCode == CTRL_C_EVENT && kCtrlBreakCode == CTRL_BREAK_EVENT &&
              kCloseCode == CTRL_CLOSE_EVENT && kLogOffCode == CTRL_LOGOFF_EVENT &&
              kShutDownCode == CTRL_SHUTDOWN_EVENT);

// How long a run that earned 1 is given to write its report before the
// handler ends it; the system grants an ending event about five seconds.
constexpr DWORD kReportGrace = 2000;

// The system's default handler would end the process wherever the main thread
// stands, between emptying the clipboard and handing it the text too. This one
// ends it itself, from its own thread, while nothing is under way: a pending
// console read need not return first, which under Wine's window console it
// never does after a Ctrl+C. For the system's ending events it holds the
// ending (the system grants a few seconds) until the clipboard is closed, and
// then ends the run with the status it earned: left to the system, a text
// placed whole would end as cancelled.
BOOL WINAPI OnControl(DWORD code) {
    ControlEvent event;
    if (!ControlEventOf(code, event)) {
        return FALSE;
    }
    const LONG before = InterlockedCompareExchange(&Stage, kStopped, kCapturing);
    const CopyStage stage = before == kPlacing  ? CopyStage::kPlacing
                            : before == kPlaced ? CopyStage::kPlaced
                                                : CopyStage::kCapturing;
    switch (ActionFor(stage, event)) {
        case ControlAction::kEndNow:
            SetEvent(Cancelled);
            TerminateProcess(GetCurrentProcess(), kControlCExit);
            return TRUE;
        case ControlAction::kWaitThenLetRunEnd: WaitForSingleObject(Placed, INFINITE); return TRUE;
        case ControlAction::kWaitThenEndAsEarned: {
            WaitForSingleObject(Placed, INFINITE);
            const UINT status = static_cast<UINT>(EarnedStatus);
            // The main thread ends the run itself right after placement; with
            // a report to write it gets the time to, should the report not be
            // written when the time is up, status 1 still says what happened.
            if (status != 0) {
                Sleep(kReportGrace);
            }
            TerminateProcess(GetCurrentProcess(), status);
            return TRUE;
        }
        case ControlAction::kLetRunEnd: return TRUE;
        case ControlAction::kPassOn: break;
    }
    return FALSE;
}

}  // namespace

void GuardCopy() {
    Cancelled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Placed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Without its events the handler could not hold an ending off; the
    // system's default handling then stays.
    if (Cancelled != nullptr && Placed != nullptr) {
        SetConsoleCtrlHandler(OnControl, TRUE);
    }
}

int HandleControlEvent(unsigned code) { return OnControl(code); }

bool CancelCame(unsigned milliseconds) {
    return Cancelled != nullptr && WaitForSingleObject(Cancelled, milliseconds) == WAIT_OBJECT_0;
}

PlacementHold::PlacementHold() {
    if (InterlockedCompareExchange(&Stage, kPlacing, kCapturing) != kCapturing) {
        RaiseCancel();
    }
}

PlacementHold::~PlacementHold() {
    // Left by a failure, the run ends with its report and status 1.
    InterlockedExchange(&EarnedStatus, std::uncaught_exceptions() > 0 ? 1 : 0);
    InterlockedExchange(&Stage, kPlaced);
    if (Placed != nullptr) {
        SetEvent(Placed);
    }
}

}  // namespace nuvo
