/*
 * Pairs each kind name with its message, number and place, and throws the result as a Failure. The
 * two ends of a run that are no errors carry no message and are told apart by kind alone.
 */
#include "base/failure.h"

#include "base/messages.h"

namespace nuvo {

Failure InOutFailure(std::uint32_t number, const void* place) {
    return {"EInOutError", IoMessage(number), number, place};
}

void RaiseInOutError(std::uint32_t number, const void* place) { throw InOutFailure(number, place); }

Failure OutOfMemoryFailure(const void* place) {
    return {"EOutOfMemory", kOutOfMemoryMessage, 0, place};
}

void RaiseOutOfMemory(const void* place) { throw OutOfMemoryFailure(place); }

void RaiseClipboardBusy(const void* place) {
    throw Failure{"Exception", kClipboardBusyMessage, 0, place};
}

void RaiseTextNotDelivered(const void* place) {
    throw Failure{"Exception", kTextNotDeliveredMessage, 0, place};
}

namespace {
// IsCancel and IsReaderGone compare pointers, not characters, so kind must point to these very
// arrays; an equal literal elsewhere need not match.
constexpr char kCancelKind[] = "Cancel";
constexpr char kReaderGoneKind[] = "ReaderGone";
}  // namespace

void RaiseCancel() { throw Failure{kCancelKind, 0, kControlCExit, nullptr}; }

bool IsCancel(const Failure& failure) { return failure.kind == kCancelKind; }

void RaiseReaderGone() { throw Failure{kReaderGoneKind, 0, 0, nullptr}; }

bool IsReaderGone(const Failure& failure) { return failure.kind == kReaderGoneKind; }

// NUVO_HERE reads this function's own return address, so it has to stay out of line: inlined, it
// would give the return address of the function around it.
void RaiseInOutErrorHere(std::uint32_t number) { throw InOutFailure(number, NUVO_HERE); }

}  // namespace nuvo
