// The watch of the clipboard: a source of "the clipboard has changed", and
// nothing more. Reading a change is the fetch's, as for a one-shot read.
#pragma once

#include <cstdint>

#include "watch/watch_rules.h"

namespace nuvo {

// AwaitChange's retryMs for a change that has not met a busy clipboard.
inline constexpr unsigned long kNoRetry = ~0ul;

struct WatchOptions {
    // Take the viewer chain even where the listener exists (XP's path, for
    // a test build on systems that all have the listener).
    bool forceChain = false;
};

// Listens for changes where the system can (Vista and later); otherwise it
// joins the clipboard viewer chain, which it leaves when it is destroyed and
// on every end of the run (LeaveClipboardChain). Its window lives on a
// thread of its own that only takes the window's messages. One at a time.
class ClipboardWatch {
public:
    // Raises the clipboard failure when its window or registration cannot
    // be had. Changes from now on are news; the content already there is not.
    explicit ClipboardWatch(const WatchOptions& options);
    ClipboardWatch(const ClipboardWatch&) = delete;
    ClipboardWatch& operator=(const ClipboardWatch&) = delete;
    ~ClipboardWatch();

    // Waits until a change not yet handled waits to be read: returns at once
    // when one is pending and retryMs is kNoRetry, else retryMs after the
    // call when one is pending (a busy clipboard tried again). While blocked (a Win32 event handle, or
    // null) is not set, it does not return: a fetch that was given up on
    // is still waiting for the system; once it is set, a change that came
    // meanwhile is pending.
    void AwaitChange(unsigned long retryMs, void* blocked);

    // The change up to sequence has been handled (read, skipped or
    // reported); a newer one that came meanwhile stays pending.
    void Handled(std::uint32_t sequence);

private:
    void* thread_ = nullptr;
    bool chain_ = false;
    bool pending_ = false;
    std::uint32_t handled_ = 0;
    ChainCheck check_;
    unsigned long lastSample_ = 0;
};

// Takes the watch out of the viewer chain, if it is in, and waits for that a
// second at most (a neighbour may hang). Safe from any thread, and at any
// time; the end of the run must call it.
void LeaveClipboardChain();

}  // namespace nuvo
