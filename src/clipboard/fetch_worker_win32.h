// Fetching without waiting for ever on the clipboard's owner.
#pragma once

#include <functional>

#include "clipboard/fetch.h"

namespace nuvo {

// Runs each Fetch on a thread of its own, since the system's request for
// data that its owner renders late (GetClipboardData) cannot be cut short.
// That thread only fetches: it writes nothing and raises nothing, and hands
// its result back to the thread that asked, which alone uses it. There is
// one such thread, and one fetch at a time.
class FetchWorker {
public:
    // boundMs: how long the system's answer to the requests for data is
    // waited for.
    explicit FetchWorker(unsigned boundMs);
    FetchWorker(const FetchWorker&) = delete;
    FetchWorker& operator=(const FetchWorker&) = delete;
    ~FetchWorker();

    // Fetches request on the worker while the calling thread waits,
    // dispatching its window messages (a window of that thread that the
    // system sends to must not stall its sender). The system's answer is
    // waited for boundMs at most: then the fetch is given up (kGivenUp), and
    // the worker, once its call returns, closes the clipboard itself and
    // throws away what it read. Once answered, the copy is waited for
    // without a bound. A text that does not fit in the process's memory is
    // handed to useInPlace on the calling thread, while the worker holds the
    // clipboard open. Without a thread of its own (none could be made) the
    // fetch runs on the calling thread, as long as the system takes.
    FetchResult Fetch(const FetchRequest& request,
                      const std::function<void(FetchedText& text)>& useInPlace);

    // Set while the worker is free, unset while a fetch (one given up on
    // included) is under way: no other fetch may start before it is set (a
    // Win32 event handle).
    void* IdleEvent() const;

    // What the asking thread and the worker share.
    struct Shared;

private:
    Shared* shared_;
};

// Waits for one of count handles, timeoutMs (INFINITE: no limit) or the
// calling thread's messages, which it dispatches; gives the index of the
// handle that was set, kWaitTimedOut, or kWaitDispatched once it has
// dispatched what came (a window procedure may have changed what its
// caller waits for).
inline constexpr unsigned kWaitTimedOut = 100;
inline constexpr unsigned kWaitDispatched = 101;
unsigned WaitDispatching(void* const* handles, unsigned count, unsigned long timeoutMs);

}  // namespace nuvo
