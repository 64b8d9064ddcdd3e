#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "base/ansi_win32.h"
#include "output/console_win32.h"
#include "base/messages.h"
#include "base/report.h"
#include "output/standard_output_win32.h"
#include "run/end_run_win32.h"

namespace nuvo {

namespace {

EndOfRunStep Steps[kEndOfRunSteps];
int StepCount = 0;
int StepsTaken = 0;

// Each step once, also when a refused hand-over turns the end of the run into
// the failure path, which ends it again.
void TakeEndOfRunSteps() {
    while (StepsTaken < StepCount) {
        Steps[StepsTaken++]();
    }
}

// The code under which a failure of the program is offered to the system.
constexpr DWORD kFailureCode = 0xE04E5556;

bool OfferingFailure = false;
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
// the report's buffers and the system calls that format and write it.
constexpr SIZE_T kFailureStackSize = 256 * 1024;

// The fault being reported, set once.
bool FaultTaken = false;
Failure TakenFault;

DWORD WINAPI FailurePathThread(void*) { FailurePath(TakenFault); }

// Answers for the program: a failure it offers itself is handled, and so is a
// fault that nothing caught, which takes the failure path from here. Without
// this filter the system's own would start a debugger or an error dialog.
LONG WINAPI TopLevelFilter(EXCEPTION_POINTERS* pointers) {
    if (OfferingFailure) {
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

// Whether the system lets the program report the failure; it declines when
// a debugger is attached, which then gets the failure instead.
bool OfferToSystem(const Failure& failure) {
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = kFailureCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = const_cast<void*>(failure.place);
    CONTEXT context = {};
    EXCEPTION_POINTERS pointers = {&record, &context};
    OfferingFailure = true;
    const LONG answer = UnhandledExceptionFilter(&pointers);
    OfferingFailure = false;
    return answer != EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void Decline(const Failure& failure) {
    SetUnhandledExceptionFilter(PreviousFilter);
    const ULONG_PTR place = reinterpret_cast<ULONG_PTR>(failure.place);
    RaiseException(kFailureCode, EXCEPTION_NONCONTINUABLE, 1, &place);
    ExitProcess(1);
}

// The report is Shift_JIS bytes on every system, the module's name too: it
// is taken as UTF-16 and converted to code page 932, with "?" for what that
// lacks. Only where the system has no code page 932 does the name stay in the
// ANSI code page.
constexpr unsigned kReportCodePage = 932;

std::size_t ModuleName(HMODULE module, char* out, std::size_t size) {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH + 1);
    const wchar_t* name = path + length;
    while (name != path && name[-1] != L'\\') {
        --name;
    }
    const int n = WideCharToMultiByte(kReportCodePage, WC_NO_BEST_FIT_CHARS, name,
                                      static_cast<int>(path + length - name), out,
                                      static_cast<int>(size), nullptr, nullptr);
    if (n > 0) {
        return static_cast<std::size_t>(n);
    }
    char ansi[MAX_PATH + 1];
    const DWORD ansiLength = GetModuleFileNameA(module, ansi, sizeof ansi);
    const std::string_view part =
        FileNamePart(std::string_view(ansi, ansiLength), "\\", SystemLeadBytes());
    const std::size_t copied = part.size() < size ? part.size() : size;
    std::memcpy(out, part.data(), copied);
    return copied;
}

void FormatFailure(ReportText& report, const Failure& failure) {
    HMODULE holder = nullptr;
    std::uint32_t address = 0;
    MEMORY_BASIC_INFORMATION info;
    wchar_t probe[MAX_PATH + 1];
    if (failure.place != nullptr &&
        VirtualQuery(failure.place, &info, sizeof info) == sizeof info &&
        info.State == MEM_COMMIT &&
        GetModuleFileNameW(static_cast<HMODULE>(info.AllocationBase), probe, MAX_PATH + 1) != 0) {
        holder = static_cast<HMODULE>(info.AllocationBase);
        address = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(failure.place) -
                                             reinterpret_cast<UINT_PTR>(info.AllocationBase));
    } else {
        address =
            failure.place == nullptr
                ? 0
                : static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(failure.place) - 0x1000);
    }
    char name[2 * MAX_PATH];
    const std::string_view module(name, ModuleName(holder, name, sizeof name));

    const std::string_view raw = MessageText(failure.message);
    ReportText message;
    if (failure.message == IDS_IO_OTHER) {
        FillTemplate(message, raw, {DecimalText(failure.number).View()});
    } else {
        FillTemplate(message, raw, {HexText(failure.number).View()});
    }
    FormatReport(report, ReportTemplate(), failure.kind, module, address, message.View());
}

void WriteStandardError(std::string_view bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

// The three lines: on a console decoded from Shift_JIS and written as UTF-16,
// so that they read the same under any console code page; elsewhere, or where
// the system cannot decode them, the bytes as they are. A missing or refusing
// standard error loses them, which changes nothing else.
void WriteReport(const Failure& failure) {
    ReportText report;
    FormatFailure(report, failure);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(error) &&
        WriteConsoleBytes(error, report.View(), kReportCodePage) != kNotDecoded) {
        WriteConsoleBytes(error, "\r\n", kReportCodePage);
        return;
    }
    WriteStandardError(report.View());
    WriteStandardError("\r\n");
}

}  // namespace

void AtEndOfRun(EndOfRunStep step) {
    if (StepCount < kEndOfRunSteps) {
        Steps[StepCount++] = step;
    }
}

void StartRun() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    PreviousFilter = SetUnhandledExceptionFilter(TopLevelFilter);
}

void RunProgram(void (*run)()) {
    StartRun();
    try {
        run();
    } catch (const Failure& failure) {
        FailurePath(failure);
    } catch (const std::bad_alloc&) {
        // Memory that ran out inside the runtime rather than in our own allocation.
        FailurePath({"EOutOfMemory", kOutOfMemoryMessage, 0, nullptr});
    }
    EndRun(0);
}

void EndRun(unsigned status) {
    TakeEndOfRunSteps();
    // The end of the help screen, still buffered on a file or a pipe, goes out
    // now. Refused, it fails a run that would have succeeded; after a failure,
    // whose report is written already, the refusal changes nothing.
    HandOverOutput();
    if (IoResult != 0 && status == 0) {
        FailurePath(TakeIoResult(NUVO_HERE));
    }
    IoResult = 0;
    SetUnhandledExceptionFilter(PreviousFilter);
    ExitProcess(status);
}

void FailurePath(Failure failure) {
    // A cancelled run ends as the system ends a program on Ctrl+C, without a report.
    if (IsCancel(failure)) {
        EndRun(kControlCExit);
    }
    if (!OfferToSystem(failure)) {
        Decline(failure);
    }
    // What the program holds goes back before the report (nuvo's copy text:
    // up to all the address space the input took), so that the system calls
    // that format and write it find memory even when exhausted memory
    // is the failure being reported.
    TakeEndOfRunSteps();
    // Lines of the help screen still buffered go out before the report. A
    // refused write there is reported instead, and offered like any failure;
    // the refused bytes are dropped, so nothing is left to hand over after it.
    HandOverOutput();
    if (IoResult != 0) {
        failure = TakeIoResult(NUVO_HERE);
        if (!OfferToSystem(failure)) {
            Decline(failure);
        }
    }
    WriteReport(failure);
    EndRun(1);
}

}  // namespace nuvo

// Every allocation of the program's own memory that fails takes the failure
// path as exhausted memory, with the place of the allocating code.
void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    nuvo::RaiseOutOfMemory(NUVO_HERE);
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
