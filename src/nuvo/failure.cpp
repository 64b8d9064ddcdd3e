#include "nuvo/failure.h"

#include "nuvo/messages.h"

namespace nuvo {

std::uint32_t IoResult = 0;

void RaiseInOutError(std::uint32_t number, const void* place) {
    throw Failure{"EInOutError", IoMessage(number), number, place};
}

void RaiseOutOfMemory(const void* place) {
    throw Failure{"EOutOfMemory", kOutOfMemoryMessage, 0, place};
}

void RaiseClipboardBusy(const void* place) {
    throw Failure{"Exception", kClipboardBusyMessage, 0, place};
}

namespace {
constexpr char kCancelKind[] = "Cancel";
}  // namespace

void RaiseCancel() {
    throw Failure{kCancelKind, 0, kControlCExit, nullptr};
}

bool IsCancel(const Failure& failure) {
    return failure.kind == kCancelKind;
}

void RaiseIoResult() {
    const std::uint32_t number = IoResult;
    IoResult = 0;
    RaiseInOutError(number, NUVO_HERE);
}

}  // namespace nuvo
