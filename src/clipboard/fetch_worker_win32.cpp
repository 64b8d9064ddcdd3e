#include "clipboard/fetch_worker_win32.h"

#include <windows.h>

#include <utility>

namespace nuvo {

namespace {

constexpr LONG kIdle = 0;
constexpr LONG kWorking = 1;
constexpr LONG kGivenUp = 2;  // the asking thread has stopped waiting for this fetch
constexpr LONG kQuit = 3;

}  // namespace

// What the asking thread and the worker share. Left alive when the worker is
// still blocked as the run ends: the worker may still come back to it.
struct FetchWorker::Shared {
    unsigned boundMs = 0;
    TClipboard clipboard;
    HANDLE thread = nullptr;
    HANDLE requested = nullptr;  // auto-reset: a request is ready
    HANDLE answered = nullptr;   // auto-reset: the system has answered
    HANDLE inPlace = nullptr;    // auto-reset: a text waits in place for its use
    HANDLE released = nullptr;   // auto-reset: the use in place is over
    HANDLE done = nullptr;       // auto-reset: the result is ready
    HANDLE idle = nullptr;       // manual-reset: no fetch under way
    volatile LONG state = kIdle;
    FetchRequest request;
    FetchResult result;
    FetchedText* textInPlace = nullptr;

    void Work() {
        FetchHooks hooks;
        hooks.answered = [this] { SetEvent(answered); };
        hooks.inPlace = [this](FetchedText& text) {
            if (state == kGivenUp) {
                return;
            }
            textInPlace = &text;
            SignalObjectAndWait(inPlace, released, INFINITE, FALSE);
            textInPlace = nullptr;
        };
        FetchResult fetched;
        try {
            fetched = nuvo::Fetch(clipboard, request, hooks);
        } catch (...) {
            // Memory for the list of formats or a file list's bytes.
            fetched = FetchResult();
            fetched.outcome = FetchOutcome::kOutOfMemory;
        }
        if (InterlockedCompareExchange(&state, kIdle, kWorking) == kWorking) {
            result = std::move(fetched);
            SetEvent(done);
        } else {
            // Given up on: nobody takes this result.
            fetched = FetchResult();
            InterlockedExchange(&state, kIdle);
        }
        SetEvent(idle);
    }
};

namespace {

DWORD WINAPI WorkerThread(void* parameter) {
    auto& shared = *static_cast<FetchWorker::Shared*>(parameter);
    // One owner window for every fetch of the run, made by this thread, which
    // takes its messages between fetches.
    shared.clipboard.KeepOwnerWindow();
    for (;;) {
        HANDLE requested[] = {shared.requested};
        while (WaitDispatching(requested, 1, INFINITE) != 0) {
        }
        if (shared.state == kQuit) {
            return 0;
        }
        shared.Work();
    }
}

// Sets released when the use in place is over, however it ends.
class Release {
public:
    explicit Release(HANDLE event) : event_(event) {}
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() { SetEvent(event_); }

private:
    HANDLE event_;
};

}  // namespace

unsigned WaitDispatching(void* const* handles, unsigned count, unsigned long timeoutMs) {
    const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, timeoutMs, QS_ALLINPUT);
    if (woken < WAIT_OBJECT_0 + count) {
        return woken - WAIT_OBJECT_0;
    }
    if (woken != WAIT_OBJECT_0 + count) {
        return kWaitTimedOut;
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
    return kWaitDispatched;
}

FetchWorker::FetchWorker(unsigned boundMs) : shared_(new Shared) {
    shared_->boundMs = boundMs;
    Shared& s = *shared_;
    s.requested = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s.answered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s.inPlace = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s.released = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s.idle = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    if (s.requested && s.answered && s.inPlace && s.released && s.done && s.idle) {
        s.thread = CreateThread(nullptr, 0, WorkerThread, shared_, 0, nullptr);
    }
}

FetchWorker::~FetchWorker() {
    if (shared_->thread != nullptr) {
        if (InterlockedCompareExchange(&shared_->state, kQuit, kIdle) != kIdle) {
            // Still blocked in the system: it keeps what it shares.
            return;
        }
        SetEvent(shared_->requested);
        WaitForSingleObject(shared_->thread, INFINITE);
        CloseHandle(shared_->thread);
    }
    for (HANDLE event : {shared_->requested, shared_->answered, shared_->inPlace, shared_->released,
                         shared_->done, shared_->idle}) {
        if (event != nullptr) {
            CloseHandle(event);
        }
    }
    delete shared_;
}

void* FetchWorker::IdleEvent() const { return shared_->idle; }

FetchResult FetchWorker::Fetch(const FetchRequest& request,
                               const std::function<void(FetchedText& text)>& useInPlace) {
    Shared& s = *shared_;
    if (s.thread == nullptr) {
        FetchHooks hooks;
        hooks.inPlace = useInPlace;
        return nuvo::Fetch(s.clipboard, request, hooks);
    }
    s.request = request;
    s.result = FetchResult();
    ResetEvent(s.answered);
    ResetEvent(s.done);
    ResetEvent(s.idle);
    InterlockedExchange(&s.state, kWorking);
    SetEvent(s.requested);

    bool answered = false;
    const DWORD start = GetTickCount();
    for (;;) {
        HANDLE events[] = {s.done, s.inPlace, s.answered};
        const DWORD spent = GetTickCount() - start;
        const DWORD left = spent >= s.boundMs ? 0 : s.boundMs - spent;
        const unsigned woken =
            WaitDispatching(events, answered ? 2 : 3, answered ? INFINITE : left);
        if (woken == kWaitDispatched) {
            continue;
        }
        if (woken == 0) {
            return std::move(s.result);
        }
        if (woken == 1) {
            const Release release(s.released);
            useInPlace(*s.textInPlace);
            continue;
        }
        if (woken == 2) {
            answered = true;
            continue;
        }
        if (InterlockedCompareExchange(&s.state, kGivenUp, kWorking) == kWorking) {
            FetchResult givenUp;
            givenUp.outcome = FetchOutcome::kGivenUp;
            givenUp.sequence = GetClipboardSequenceNumber();
            return givenUp;
        }
        // The answer came as the time ran out.
        answered = true;
    }
}

}  // namespace nuvo
