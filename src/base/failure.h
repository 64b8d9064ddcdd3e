// The one failure type of the program, and the I/O result that console reads
// and writes record for the check that follows them.
#pragma once

#include <cstdint>

namespace nuvo {

// Identifies a message text; the texts themselves are Shift_JIS bytes of the
// program (see messages.h), the same under every system locale.
using MessageId = unsigned;

struct Failure {
    const char* kind;      // ASCII kind name printed in the report
    MessageId message;     // 0: no message
    std::uint32_t number;  // error number of an I/O failure, or the code of a processor fault
    const void* place;     // code address where the failure was raised
};

// The input/output failure with error number number, raised at place.
Failure InOutFailure(std::uint32_t number, const void* place);

// Failures are thrown as Failure; these raise the program's own kinds.
[[noreturn]] void RaiseInOutError(std::uint32_t number, const void* place);
[[noreturn]] void RaiseOutOfMemory(const void* place);
[[noreturn]] void RaiseClipboardBusy(const void* place);

// A Ctrl+C or Ctrl+Break that cancels the run: the failure path writes no
// report and ends with the status of a program that the system ended for it.
constexpr std::uint32_t kControlCExit = 0xC000013A;
[[noreturn]] void RaiseCancel();
bool IsCancel(const Failure& failure);

// The place to give them: the point right after the call of the function
// that raises, in its caller, which is always code of the program itself.
#define NUVO_HERE __builtin_return_address(0)

// Records a failed console read or write; 0 means none is pending.
extern std::uint32_t IoResult;

// Clears the recorded I/O result and gives the input/output failure for it,
// raised at place.
Failure TakeIoResult(const void* place);

// Raises the input/output failure for the recorded I/O result and clears it;
// the failure's place is the point right after the call, that is the check.
[[noreturn]] __attribute__((noinline)) void RaiseIoResult();

// Turns a recorded I/O result into the input/output failure.
inline void CheckIo() {
    if (IoResult != 0) {
        RaiseIoResult();
    }
}

}  // namespace nuvo
