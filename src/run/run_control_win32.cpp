#include "run/run_control_win32.h"

#include <windows.h>

#include "base/failure.h"
#include "run/end_run_win32.h"

namespace nuvo {

namespace {

// The stage, shared by the program's thread and the threads that the system
// starts for each control event: the handler has no room for a context.
constexpr LONG kIdle = 0;
constexpr LONG kRecord = 1;    // a record is being written
constexpr LONG kStopping = 2;  // an event came during the record: finish it, then end
constexpr LONG kStopped = 3;   // an event is ending the run; no record begins
volatile LONG Stage = kIdle;
volatile LONG Events = 0;
HANDLE Progress = nullptr;  // auto-reset: a piece of output was handed over

BOOL WINAPI OnControl(DWORD code) {
    switch (code) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: break;
        default: return FALSE;
    }
    if (InterlockedIncrement(&Events) > 1) {
        EndProcessAtOnce(kControlCExit);
    }
    for (;;) {
        const LONG before = InterlockedCompareExchange(&Stage, kStopped, kIdle);
        if (before != kRecord) {
            EndProcessAtOnce(kControlCExit);
        }
        if (InterlockedCompareExchange(&Stage, kStopping, kRecord) == kRecord) {
            break;
        }
    }
    // The program's thread ends the run once the record is whole; a reader
    // that has stopped taking it is not waited for.
    while (Progress != nullptr && WaitForSingleObject(Progress, kRecordStallMs) == WAIT_OBJECT_0) {
    }
    EndProcessAtOnce(kControlCExit);
}

}  // namespace

void GuardRun() {
    Progress = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnControl, TRUE);
}

void NoteProgress() {
    if (Progress != nullptr) {
        SetEvent(Progress);
    }
}

RecordHold::RecordHold() {
    if (InterlockedCompareExchange(&Stage, kRecord, kIdle) != kIdle) {
        RaiseCancel();
    }
}

RecordHold::~RecordHold() {
    if (!finished_) {
        InterlockedCompareExchange(&Stage, kIdle, kRecord);
    }
}

void RecordHold::Finish() {
    finished_ = true;
    if (InterlockedCompareExchange(&Stage, kIdle, kRecord) != kRecord) {
        RaiseCancel();
    }
}

}  // namespace nuvo
