/*
 * Puts a failure to the system's unhandled-exception handling before the program reports it:
 * OfferToSystem passes a made-up exception record and reads the answer, and Decline raises the
 * same code as a real exception.
 */
#include "run/offer_win32.h"

#include <windows.h>

#include "run/fault_filter_win32.h"

namespace nuvo {

namespace {

// The code under which a failure of the program is offered to the system.
constexpr DWORD kFailureCode = 0xE04E5556;

bool Offering = false;

}  // namespace

bool OfferToSystem(const Failure& failure) {
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = kFailureCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = const_cast<void*>(failure.place);
    CONTEXT context = {};
    EXCEPTION_POINTERS pointers = {&record, &context};
    Offering = true;
    const LONG answer = UnhandledExceptionFilter(&pointers);
    Offering = false;
    return answer != EXCEPTION_CONTINUE_SEARCH;
}

void Decline(const Failure& failure) {
    // Comes before the raise: with Offering false, the program's own filter would take this
    // exception for a fault.
    RestoreSystemFilter();
    const ULONG_PTR place = reinterpret_cast<ULONG_PTR>(failure.place);
    RaiseException(kFailureCode, EXCEPTION_NONCONTINUABLE, 1, &place);
    ExitProcess(1);
}

bool OfferingFailure() { return Offering; }

}  // namespace nuvo
