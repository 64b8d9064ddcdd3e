#include "base/failure.h"

#include "base/messages.h"

namespace nuvo {

std::uint32_t IoResult = 0;

Failure InOutFailure(std::uint32_t number, const void* place) {
    return {"EInOutError", IoMessage(number), number, place};
}

void RaiseInOutError(std::uint32_t number, const void* place) { throw InOutFailure(number, place); }

void RaiseOutOfMemory(const void* place) {
    throw Failure{"EOutOfMemory", kOutOfMemoryMessage, 0, place};
}

void RaiseClipboardBusy(const void* place) {
    throw Failure{"Exception", kClipboardBusyMessage, 0, place};
}

void RaiseTextNotDelivered(const void* place) {
    throw Failure{"Exception", kTextNotDeliveredMessage, 0, place};
}

namespace {
constexpr char kCancelKind[] = "Cancel";
}  // namespace

void RaiseCancel() { throw Failure{kCancelKind, 0, kControlCExit, nullptr}; }

bool IsCancel(const Failure& failure) { return failure.kind == kCancelKind; }

Failure TakeIoResult(const void* place) {
    const std::uint32_t number = IoResult;
    IoResult = 0;
    return InOutFailure(number, place);
}

void RaiseIoResult() { throw TakeIoResult(NUVO_HERE); }

}  // namespace nuvo
