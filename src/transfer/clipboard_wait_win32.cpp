#include "transfer/clipboard_wait_win32.h"

#include <windows.h>

#include <new>

#include "base/failure.h"
#include "base/messages.h"

namespace nuvo {

namespace {

constexpr LONG kWaiting = 0;
constexpr LONG kAnswered = 1;
constexpr LONG kGivenUp = 2;

// One read, shared by the thread that waits and the thread that reads. Left
// alive when the wait gives up: the reader may still come back to it.
struct BoundedRead {
    unsigned format;
    std::function<void(std::string_view text)> use;
    ReadOptions options;
    HANDLE answered = nullptr;
    volatile LONG state = kWaiting;
    bool failed = false;
    Failure failure = {};
};

DWORD WINAPI ReadOnItsOwnThread(void* parameter) {
    BoundedRead& read = *static_cast<BoundedRead*>(parameter);
    read.options.answered = [&read] {
        if (InterlockedCompareExchange(&read.state, kAnswered, kWaiting) == kGivenUp) {
            // The run is ending with the report that the text never came:
            // nothing of it may be written after that report.
            Sleep(INFINITE);
        }
        SetEvent(read.answered);
    };
    try {
        ReadClipboardText(read.format, read.use, read.options);
    } catch (const Failure& failure) {
        read.failure = failure;
        read.failed = true;
    } catch (const std::bad_alloc&) {
        read.failure = {"EOutOfMemory", kOutOfMemoryMessage, 0, nullptr};
        read.failed = true;
    }
    return 0;
}

}  // namespace

void ReadClipboardTextWithin(unsigned format, const std::function<void(std::string_view text)>& use,
                             ReadOptions options, unsigned milliseconds) {
    auto* read = new BoundedRead{format, use, std::move(options)};
    read->answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = read->answered != nullptr
                              ? CreateThread(nullptr, 0, ReadOnItsOwnThread, read, 0, nullptr)
                              : nullptr;
    if (thread == nullptr) {
        // Without a thread of its own the read waits as the system does.
        if (read->answered != nullptr) {
            CloseHandle(read->answered);
        }
        const ReadOptions unbounded = read->options;
        delete read;
        ReadClipboardText(format, use, unbounded);
        return;
    }
    const HANDLE either[] = {read->answered, thread};
    if (WaitForMultipleObjects(2, either, FALSE, milliseconds) == WAIT_TIMEOUT &&
        InterlockedCompareExchange(&read->state, kGivenUp, kWaiting) == kWaiting) {
        RaiseTextNotDelivered(NUVO_HERE);
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(read->answered);
    const bool failed = read->failed;
    const Failure failure = read->failure;
    delete read;
    if (failed) {
        throw failure;
    }
}

}  // namespace nuvo
