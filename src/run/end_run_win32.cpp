#include "run/end_run_win32.h"

#include <windows.h>

#include <new>

#include "base/messages.h"
#include "output/standard_output_win32.h"
#include "run/end_of_run_steps.h"
#include "run/fault_filter_win32.h"
#include "run/memory_win32.h"
#include "run/offer_win32.h"
#include "run/report_win32.h"

namespace nuvo {

namespace {

EndOfRunSteps Steps;

}  // namespace

void AtEndOfRun(EndOfRunStep step, void* context) { Steps.Add(step, context); }

void StartRun() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    InstallFaultFilter();
}

void RunProgram(void (*run)()) {
    StartRun();
    try {
        run();
    } catch (const Failure& failure) {
        FailurePath(failure);
    } catch (const OutOfMemory& exhausted) {
        FailurePath(exhausted.GetFailure());
    } catch (const std::bad_alloc&) {
        // Memory that ran out inside the runtime rather than in our own allocation.
        FailurePath(OutOfMemoryFailure(nullptr));
    }
    EndRun(0);
}

void EndRun(unsigned status) {
    Steps.Take();
    // The end of the help screen, still buffered on a file or a pipe, goes out
    // now. Refused, it fails a run that would have succeeded; after a failure,
    // whose report is written already, the refusal changes nothing.
    HandOverOutput();
    if (const std::uint32_t error = StandardOutput().TakeError(); error != 0 && status == 0) {
        FailurePath(InOutFailure(error, NUVO_HERE));
    }
    EndProcess(status);
}

void EndProcess(unsigned status) {
    Steps.Take();
    RestoreSystemFilter();
    ExitProcess(status);
}

void EndProcessAtOnce(unsigned status) {
    Steps.Take();
    // The program's thread may be inside a write, or hold a lock of the
    // runtime's that ExitProcess would wait for.
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status);
}

void FailurePath(Failure failure) {
    // A cancelled run ends as the system ends a program on Ctrl+C, without a
    // report; a run whose reader has gone ends as one that wrote everything.
    if (IsCancel(failure)) {
        EndRun(kControlCExit);
    }
    if (IsReaderGone(failure)) {
        EndRun(0);
    }
    if (!OfferToSystem(failure)) {
        Decline(failure);
    }
    // What the program holds goes back before the report (nuvo's copy text:
    // up to all the address space the input took), so that the system calls
    // that format and write it find memory even when exhausted memory
    // is the failure being reported.
    Steps.Take();
    // Lines of the help screen still buffered go out before the report. A
    // refused write there is reported instead, and offered like any failure;
    // the refused bytes are dropped, so nothing is left to hand over after it.
    HandOverOutput();
    if (const std::uint32_t error = StandardOutput().TakeError(); error != 0) {
        failure = InOutFailure(error, NUVO_HERE);
        if (!OfferToSystem(failure)) {
            Decline(failure);
        }
    }
    WriteReport(failure);
    EndRun(1);
}

}  // namespace nuvo
