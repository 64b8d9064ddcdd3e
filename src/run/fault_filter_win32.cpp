#include "run/fault_filter_win32.h"

#include <windows.h>

#include "base/messages.h"
#include "run/end_run_win32.h"
#include "run/offer_win32.h"

namespace nuvo {

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER PreviousFilter = nullptr;

Failure FaultFailure(const EXCEPTION_RECORD& record) {
    switch (record.ExceptionCode) {
        case EXCEPTION_ACCESS_VIOLATION:
            return {"EAccessViolation", IDS_ACCESS_VIOLATION, 0, record.ExceptionAddress};
        case EXCEPTION_STACK_OVERFLOW:
            return {"EStackOverflow", IDS_STACK_OVERFLOW, 0, record.ExceptionAddress};
        default:
            return {"EExternalException", IDS_EXTERNAL_EXCEPTION, record.ExceptionCode,
                    record.ExceptionAddress};
    }
}

// The stack of the thread that runs the failure path for a fault: room for
// the report's buffers and the system calls that load and write it.
constexpr SIZE_T kFailureStackSize = 256 * 1024;

// The fault being reported, set once.
bool FaultTaken = false;
Failure TakenFault;

DWORD WINAPI FailurePathThread(void*) { FailurePath(TakenFault); }

// Answers for the program: a failure it offers itself is handled, and so is a
// fault that nothing caught, which takes the failure path from here. Without
// this filter the system's own would start a debugger or an error dialog.
LONG WINAPI TopLevelFilter(EXCEPTION_POINTERS* pointers) {
    if (OfferingFailure()) {
        return EXCEPTION_EXECUTE_HANDLER;
    }
    // A fault in the failure path itself: nothing is left that could report it.
    if (FaultTaken) {
        TerminateProcess(GetCurrentProcess(), 1);
    }
    FaultTaken = true;
    TakenFault = FaultFailure(*pointers->ExceptionRecord);
    // The faulting thread's stack may be all but used up: after a stack
    // overflow Wine calls this filter with about 2 KiB left, of which making
    // the thread and waiting for it take about 0.5 KiB, and the path itself
    // several. So the path runs on a thread with a stack of its own, which
    // ends the process, while this one waits.
    if (const HANDLE thread = CreateThread(nullptr, kFailureStackSize, FailurePathThread, nullptr,
                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)) {
        WaitForSingleObject(thread, INFINITE);
    }
    // Only when no thread could be made: the path runs on what stack is left.
    FailurePath(TakenFault);
}

}  // namespace

void InstallFaultFilter() { PreviousFilter = SetUnhandledExceptionFilter(TopLevelFilter); }

void RestoreSystemFilter() { SetUnhandledExceptionFilter(PreviousFilter); }

}  // namespace nuvo
