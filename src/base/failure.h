// The one failure type of the program, and the ends of a run that travel the
// same way up to the top of the driver.
#pragma once

#include <cstdint>

namespace nuvo {

// Identifies a message text; the texts themselves are Shift_JIS bytes of the
// program (see messages.h), the same under every system locale.
using MessageId = unsigned;

struct Failure {
    const char* kind;      // ASCII kind name printed in the report
    MessageId message;     // 0: no message
    std::uint32_t number;  // error number of an I/O failure, code of an external exception,
                           // exit status of a cancel; otherwise 0
    const void* place;     // code address where the failure was raised
};

// The input/output failure with error number number, raised at place.
Failure InOutFailure(std::uint32_t number, const void* place);

// Exhausted memory, at place.
Failure OutOfMemoryFailure(const void* place);

// Failures are thrown as Failure; these raise the program's own kinds.
[[noreturn]] void RaiseInOutError(std::uint32_t number, const void* place);
[[noreturn]] void RaiseOutOfMemory(const void* place);
[[noreturn]] void RaiseClipboardBusy(const void* place);
// A text the clipboard lists that its owner did not hand over: declined, or
// not rendered in time. Trying again does not help, unlike a busy clipboard.
[[noreturn]] void RaiseTextNotDelivered(const void* place);

// A Ctrl+C or Ctrl+Break that cancels the run: the failure path writes no
// report and ends with the status of a program that the system ended for it.
constexpr std::uint32_t kControlCExit = 0xC000013A;
[[noreturn]] void RaiseCancel();
bool IsCancel(const Failure& failure);

// The place to give them: the point right after the call of the function
// that raises, in its caller, which is always code of the program itself.
#define NUVO_HERE __builtin_return_address(0)

// A reader of standard output that has closed its end wants no more: the top
// of the driver ends the run with status 0 and no report, once everything
// that the failed write ran under has been undone.
[[noreturn]] void RaiseReaderGone();
bool IsReaderGone(const Failure& failure);

// Raises the input/output failure for number; the failure's place is the
// point right after the call, that is the check.
[[noreturn]] __attribute__((noinline)) void RaiseInOutErrorHere(std::uint32_t number);

// The check after a read or a write: a stream's error number, 0 for none,
// turned into the input/output failure.
inline void CheckInOut(std::uint32_t number) {
    if (number != 0) {
        RaiseInOutErrorHere(number);
    }
}

}  // namespace nuvo
