#include "capture/copy_guard_win32.h"

#include <windows.h>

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

bool EventOf(DWORD code, ControlEvent& event) {
    switch (code) {
        case CTRL_C_EVENT: event = ControlEvent::kCtrlC; return true;
        case CTRL_BREAK_EVENT: event = ControlEvent::kCtrlBreak; return true;
        case CTRL_CLOSE_EVENT: event = ControlEvent::kClose; return true;
        case CTRL_LOGOFF_EVENT: event = ControlEvent::kLogOff; return true;
        case CTRL_SHUTDOWN_EVENT: event = ControlEvent::kShutDown; return true;
        default: return false;
    }
}

// The system's default handler would end the process wherever the main thread
// stands, between emptying the clipboard and handing it the text too. This one
// ends it itself, from its own thread, while nothing is under way: a pending
// console read need not return first, which under Wine's window console it
// never does after a Ctrl+C. For the system's ending events it holds the
// ending (the system grants a few seconds) until the clipboard is closed.
BOOL WINAPI OnControl(DWORD code) {
    ControlEvent event;
    if (!EventOf(code, event)) {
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
        case ControlAction::kWaitThenPassOn: WaitForSingleObject(Placed, INFINITE); return FALSE;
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

bool CancelCame(unsigned milliseconds) {
    return Cancelled != nullptr && WaitForSingleObject(Cancelled, milliseconds) == WAIT_OBJECT_0;
}

PlacementHold::PlacementHold() {
    if (InterlockedCompareExchange(&Stage, kPlacing, kCapturing) != kCapturing) {
        RaiseCancel();
    }
}

PlacementHold::~PlacementHold() {
    InterlockedExchange(&Stage, kPlaced);
    if (Placed != nullptr) {
        SetEvent(Placed);
    }
}

}  // namespace nuvo
