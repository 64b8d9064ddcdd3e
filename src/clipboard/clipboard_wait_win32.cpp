#include "clipboard/clipboard_wait_win32.h"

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
    std::function<bool(const ReadOptions& options)> read;
    ReadOptions options;
    bool found = false;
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
        read.found = read.read(read.options);
    } catch (const Failure& failure) {
        read.failure = failure;
        read.failed = true;
    } catch (const std::bad_alloc&) {
        read.failure = {"EOutOfMemory", kOutOfMemoryMessage, 0, nullptr};
        read.failed = true;
    }
    return 0;
}

// Runs read with options, whose answered hook it sets, on a thread of its own.
bool ReadWithin(std::function<bool(const ReadOptions& options)> read, const ReadOptions& options,
                unsigned milliseconds) {
    auto* bounded = new BoundedRead{std::move(read), options};
    bounded->answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = bounded->answered != nullptr
                              ? CreateThread(nullptr, 0, ReadOnItsOwnThread, bounded, 0, nullptr)
                              : nullptr;
    if (thread == nullptr) {
        // Without a thread of its own the read waits as the system does.
        if (bounded->answered != nullptr) {
            CloseHandle(bounded->answered);
        }
        const std::function<bool(const ReadOptions&)> unbounded = std::move(bounded->read);
        delete bounded;
        return unbounded(options);
    }
    const HANDLE either[] = {bounded->answered, thread};
    if (WaitForMultipleObjects(2, either, FALSE, milliseconds) == WAIT_TIMEOUT &&
        InterlockedCompareExchange(&bounded->state, kGivenUp, kWaiting) == kWaiting) {
        RaiseTextNotDelivered(NUVO_HERE);
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(bounded->answered);
    const bool failed = bounded->failed;
    const bool found = bounded->found;
    const Failure failure = bounded->failure;
    delete bounded;
    if (failed) {
        throw failure;
    }
    return found;
}

}  // namespace

bool ReadClipboardTextWithin(unsigned format, const std::function<void(std::string_view text)>& use,
                             const ReadOptions& options, unsigned milliseconds) {
    return ReadWithin(
        [format, &use](const ReadOptions& given) { return ReadClipboardText(format, use, given); },
        options, milliseconds);
}

bool ReadClipboardFilesWithin(const std::function<void(const FileList& list)>& use,
                              const ReadOptions& options, unsigned milliseconds) {
    return ReadWithin([&use](const ReadOptions& given) { return ReadClipboardFiles(use, given); },
                      options, milliseconds);
}

}  // namespace nuvo
