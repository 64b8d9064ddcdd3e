#include "watch/watch_win32.h"

#include <windows.h>

#include "base/failure.h"

namespace nuvo {

namespace {

constexpr UINT kClipboardUpdate = 0x031D;  // WM_CLIPBOARDUPDATE, Vista and later
constexpr UINT kRejoin = WM_APP + 1;
constexpr UINT kClose = WM_APP + 2;
constexpr char kWindowClass[] = "NuvoClipboardWatch";
// How long the end of the run waits for the watch to leave the chain: a hung
// neighbour must not hang the end.
constexpr DWORD kLeaveMs = 1000;

// The window procedure and the end of the run (a control handler's thread
// among them) find the watch's window, its news and the chain here: the
// system calls them with no room for a context of ours. The chain's next
// viewer is written by the window's thread and read by the thread that
// leaves the chain, so it is only ever exchanged whole.
HWND Window = nullptr;
HANDLE Changed = nullptr;    // auto-reset: a notification came
volatile LONG Notified = 0;  // the same, for the chain's health check
bool Joining = false;
volatile LONG Joined = 0;
volatile LONG LeavePending = 0;
void* volatile NextViewer = nullptr;

HWND Next() {
    return static_cast<HWND>(InterlockedCompareExchangePointer(&NextViewer, nullptr, nullptr));
}

// Passed on without waiting for the neighbour to take it: a neighbour that
// hangs then holds up neither the watch nor the program that copied. The
// chain's messages carry window handles, no pointers, so nothing they point
// to need outlive the call.
void PassOn(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND next = Next();
    if (next != nullptr && next != Window) {
        SendNotifyMessageA(next, message, wParam, lParam);
    }
}

DWORD WINAPI LeaveOnItsOwn(void*) {
    ChangeClipboardChain(Window, Next());
    InterlockedExchange(&LeavePending, 0);
    return 0;
}

// Leaves the chain from a thread of its own, and waits for that waitMs at
// most: ChangeClipboardChain sends to the first viewer, which may hang.
// Whether the watch is out of the chain by then.
bool Leave(DWORD waitMs) {
    if (InterlockedExchange(&Joined, 0) == 0) {
        return LeavePending == 0;
    }
    InterlockedExchange(&LeavePending, 1);
    HANDLE thread = CreateThread(nullptr, 0, LeaveOnItsOwn, nullptr, 0, nullptr);
    if (thread == nullptr) {
        LeaveOnItsOwn(nullptr);
        return true;
    }
    const bool left = WaitForSingleObject(thread, waitMs) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return left;
}

void JoinChain() {
    Joining = true;
    InterlockedExchangePointer(&NextViewer, nullptr);
    InterlockedExchangePointer(&NextViewer, SetClipboardViewer(Window));
    Joining = false;
    InterlockedExchange(&Joined, 1);
}

// Joins again at the head of the chain after a neighbour has cut it off, once
// out of it: at once, or when a leave held up by a hung neighbour is done.
void RejoinChain() {
    if (Leave(0)) {
        JoinChain();
    }
}

// Tells the watch's own thread of a change; the change is read there, never
// inside the window procedure (where a read would nest during a burst of
// copies, and hold up the viewer that sent the news).
void Notify() {
    InterlockedExchange(&Notified, 1);
    SetEvent(Changed);
}

LRESULT CALLBACK WatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWCLIPBOARD:
            // The one sent from inside SetClipboardViewer is no change.
            if (!Joining) {
                Notify();
            }
            PassOn(message, wParam, lParam);
            return 0;
        case WM_CHANGECBCHAIN:
            if (reinterpret_cast<HWND>(wParam) == Next()) {
                InterlockedExchangePointer(&NextViewer, reinterpret_cast<HWND>(lParam));
            } else {
                PassOn(message, wParam, lParam);
            }
            return 0;
        case kClipboardUpdate: Notify(); return 0;
        case kRejoin: RejoinChain(); return 0;
        case kClose:
            DestroyWindow(window);
            PostQuitMessage(0);
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

using ListenerCall = BOOL(WINAPI*)(HWND);

ListenerCall FindListener() {
    const HMODULE user = GetModuleHandleA("user32.dll");
    return user == nullptr ? nullptr
                           : reinterpret_cast<ListenerCall>(reinterpret_cast<void*>(
                                 GetProcAddress(user, "AddClipboardFormatListener")));
}

HWND MakeWindow() {
    const HINSTANCE self = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WatchProcedure;
    windowClass.hInstance = self;
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassA(&windowClass) == 0) {
        return nullptr;
    }
    return CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, self,
                           nullptr);
}

struct WindowStart {
    bool forceChain = false;
    HANDLE ready = nullptr;
    bool chain = false;
    bool started = false;
};

// The window's own thread: it makes the window, listens or joins the chain,
// and then only takes its messages, so that a notification sent to it (the
// chain's are sent, and stall the viewer before it until they are taken) is
// taken at once, whatever the watch's thread is doing (writing a record of
// 700 MiB to a slow reader, say).
DWORD WINAPI WindowThread(void* parameter) {
    WindowStart& start = *static_cast<WindowStart*>(parameter);
    Window = MakeWindow();
    if (Window != nullptr) {
        const ListenerCall listen = start.forceChain ? nullptr : FindListener();
        start.chain = listen == nullptr;
        if (start.chain) {
            JoinChain();
            start.started = true;
        } else {
            start.started = listen(Window) != 0;
        }
    }
    const bool started = start.started;
    SetEvent(start.ready);
    if (!started) {
        return 0;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace

void LeaveClipboardChain() { Leave(kLeaveMs); }

// Taken before joining: a copy made while the watch joins is read.
ClipboardWatch::ClipboardWatch(const WatchOptions& options)
    : handled_(GetClipboardSequenceNumber()), check_(handled_), lastSample_(GetTickCount()) {
    Changed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    WindowStart start;
    start.forceChain = options.forceChain;
    start.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (Changed == nullptr || start.ready == nullptr) {
        RaiseClipboardBusy(NUVO_HERE);
    }
    thread_ = CreateThread(nullptr, 0, WindowThread, &start, 0, nullptr);
    if (thread_ == nullptr) {
        RaiseClipboardBusy(NUVO_HERE);
    }
    WaitForSingleObject(start.ready, INFINITE);
    CloseHandle(start.ready);
    if (!start.started) {
        RaiseClipboardBusy(NUVO_HERE);
    }
    chain_ = start.chain;
}

ClipboardWatch::~ClipboardWatch() {
    LeaveClipboardChain();
    PostMessageA(Window, kClose, 0, 0);
    WaitForSingleObject(thread_, 1000);
    CloseHandle(thread_);
}

void ClipboardWatch::Handled(std::uint32_t sequence) {
    handled_ = sequence;
    check_.Handled(sequence);
    pending_ = GetClipboardSequenceNumber() != sequence;
}

void ClipboardWatch::AwaitChange(unsigned long retryMs, void* blocked) {
    const DWORD start = GetTickCount();
    for (;;) {
        const bool isBlocked =
            blocked != nullptr && WaitForSingleObject(blocked, 0) == WAIT_TIMEOUT;
        DWORD wait = INFINITE;
        if (!isBlocked && pending_) {
            const DWORD spent = GetTickCount() - start;
            if (retryMs == kNoRetry || spent >= retryMs) {
                return;
            }
            wait = retryMs - spent;
        }
        if (chain_ && !pending_) {
            const DWORD sinceSample = GetTickCount() - lastSample_;
            const DWORD toSample = sinceSample >= kChainCheckMs ? 0 : kChainCheckMs - sinceSample;
            wait = toSample < wait ? toSample : wait;
        }
        HANDLE handles[] = {Changed, blocked};
        const DWORD woken = WaitForMultipleObjects(isBlocked ? 2 : 1, handles, FALSE, wait);
        if (InterlockedExchange(&Notified, 0) != 0) {
            check_.Notified();
            // One copy may bring several notifications of one change.
            pending_ = pending_ || GetClipboardSequenceNumber() != handled_;
        }
        if (isBlocked && woken == WAIT_OBJECT_0 + 1) {
            // The system has answered the fetch given up on: whatever changed
            // meanwhile is read now.
            pending_ = pending_ || GetClipboardSequenceNumber() != handled_;
        }
        if (chain_ && !pending_ && GetTickCount() - lastSample_ >= kChainCheckMs) {
            lastSample_ = GetTickCount();
            const ChainCheck::Sample sample = check_.Sampled(GetClipboardSequenceNumber());
            pending_ = pending_ || sample.read;
            // Out of the chain, while a leave is held up by a hung
            // neighbour, the samples stand in for the notifications.
            if (sample.cut || Joined == 0) {
                PostMessageA(Window, kRejoin, 0, 0);
            }
        }
    }
}

}  // namespace nuvo
