#include "watch/watch_win32.h"

#include <windows.h>

#include <string>

#include "base/failure.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_guards.h"
#include "watch/watch_rules.h"

namespace nuvo {

namespace {

constexpr UINT kClipboardUpdate = 0x031D;  // WM_CLIPBOARDUPDATE, Vista and later
constexpr UINT kChainChanged = WM_APP + 1;
constexpr char kWindowClass[] = "NuvoClipboardWatch";
// Makes the watch take the viewer chain even where the listener exists, so
// that the chain's path is tested on systems that all have the listener.
// Meant for the tests alone, hence a name nobody sets by chance.
constexpr char kForceChainVariable[] = "NUVOP_TEST_ONLY_VIEWER_CHAIN_7Q4K";
// How long the end of the run waits for the watch to leave the chain: a hung
// neighbour must not hang the end.
constexpr DWORD kLeaveMs = 1000;
// How long a control event waits for a record being written to be finished;
// a reader that takes nothing must not keep the run from ending.
constexpr DWORD kRecordWaitMs = 1000;

HWND Window = nullptr;
bool Joining = false;
// Shared with the control handler's thread and the thread that leaves the chain.
volatile LONG Joined = 0;
volatile LONG LeavePending = 0;
HWND volatile NextViewer = nullptr;

// The stage of the main thread, against which a control event decides.
constexpr LONG kIdle = 0;
constexpr LONG kWriting = 1;
constexpr LONG kStopping = 2;
volatile LONG Stage = kIdle;
HANDLE RecordDone = nullptr;

// Passed on without waiting for the neighbour to take it: a neighbour that
// hangs then holds up neither the watch nor the program that copied. The
// chain's messages carry window handles, no pointers, so nothing they point
// to need outlive the call.
void PassOn(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND next = NextViewer;
    if (next != nullptr && next != Window) {
        SendNotifyMessageA(next, message, wParam, lParam);
    }
}

// The chain's messages are sent, and come while another viewer waits: the
// change is posted on, to be read from the loop, never inside the handler
// (a read there would nest during a burst of copies).
LRESULT CALLBACK WatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWCLIPBOARD:
            // The one sent from inside SetClipboardViewer is no change.
            if (!Joining) {
                PostMessageA(window, kChainChanged, 0, 0);
            }
            PassOn(message, wParam, lParam);
            return 0;
        case WM_CHANGECBCHAIN:
            if (reinterpret_cast<HWND>(wParam) == NextViewer) {
                NextViewer = reinterpret_cast<HWND>(lParam);
            } else {
                PassOn(message, wParam, lParam);
            }
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

DWORD WINAPI LeaveOnItsOwn(void*) {
    ChangeClipboardChain(Window, NextViewer);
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
    NextViewer = nullptr;
    NextViewer = SetClipboardViewer(Window);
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

}  // namespace

void LeaveClipboardChain() { Leave(kLeaveMs); }

namespace {

BOOL WINAPI OnControl(DWORD code) {
    switch (code) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: break;
        default: return FALSE;
    }
    if (InterlockedExchange(&Stage, kStopping) == kWriting && RecordDone != nullptr) {
        WaitForSingleObject(RecordDone, kRecordWaitMs);
    }
    LeaveClipboardChain();
    TerminateProcess(GetCurrentProcess(), kControlCExit);
    return TRUE;
}

// Writes one record unless a control event has come, which then ends the
// process; one that comes meanwhile waits for the record's end.
void WriteRecord(const RecordWriter& write, std::string_view text) {
    if (InterlockedCompareExchange(&Stage, kWriting, kIdle) != kIdle) {
        Sleep(INFINITE);
    }
    write(text);
    if (InterlockedCompareExchange(&Stage, kIdle, kWriting) != kWriting) {
        SetEvent(RecordDone);
        Sleep(INFINITE);
    }
}

struct Marks {
    UINT excludeFromMonitor;
    UINT viewerIgnore;
    UINT history;
    UINT cloud;
};

Marks RegisterMarks() {
    const Marks marks = {RegisterClipboardFormatA("ExcludeClipboardContentFromMonitorProcessing"),
                         RegisterClipboardFormatA("Clipboard Viewer Ignore"),
                         RegisterClipboardFormatA("CanIncludeInClipboardHistory"),
                         RegisterClipboardFormatA("CanUploadToCloudClipboard")};
    if (marks.excludeFromMonitor == 0 || marks.viewerIgnore == 0 || marks.history == 0 ||
        marks.cloud == 0) {
        RaiseClipboardBusy(NUVO_HERE);
    }
    return marks;
}

// A permission's value; asked for only when listed, and set by programs as
// data at once, so no renderer is woken for it.
Permission PermissionOf(UINT format) {
    if (!IsClipboardFormatAvailable(format)) {
        return Permission::kAbsent;
    }
    const HANDLE block = GetClipboardData(format);
    const void* value =
        block != nullptr && GlobalSize(block) >= sizeof(DWORD) ? GlobalLock(block) : nullptr;
    if (value == nullptr) {
        return Permission::kUnreadable;
    }
    const DWORD allowed = *static_cast<const DWORD*>(value);
    GlobalUnlock(block);
    return allowed != 0 ? Permission::kAllowed : Permission::kRefused;
}

bool ContentIsPrivate(const Marks& marks) {
    PrivacyMarks seen;
    seen.excludeFromMonitor = IsClipboardFormatAvailable(marks.excludeFromMonitor) != 0;
    seen.viewerIgnore = IsClipboardFormatAvailable(marks.viewerIgnore) != 0;
    if (seen.excludeFromMonitor || seen.viewerIgnore) {
        return true;
    }
    seen.history = PermissionOf(marks.history);
    seen.cloud = PermissionOf(marks.cloud);
    return IsPrivate(seen);
}

class OpenClipboardGuard {
public:
    OpenClipboardGuard() = default;
    OpenClipboardGuard(const OpenClipboardGuard&) = delete;
    OpenClipboardGuard& operator=(const OpenClipboardGuard&) = delete;
    ~OpenClipboardGuard() { CloseClipboard(); }
};

enum class Read {
    kBusy,
    kNoText,
    kText
};

// The text of the change on the open clipboard into text, unless it is
// private or holds none.
Read ReadOpen(unsigned format, const Marks& marks, std::string& text) {
    if (ContentIsPrivate(marks) || !IsClipboardFormatAvailable(format)) {
        return Read::kNoText;
    }
    // An owner that promised the text and does not render it gives null:
    // after 30 s on Windows, under Wine once it has ended.
    const HANDLE block = GetClipboardData(format);
    if (block == nullptr) {
        return Read::kNoText;
    }
    const BlockLock lock(block);
    if (lock.Address() == nullptr) {
        return Read::kNoText;
    }
    text.assign(TextInBlock(lock.Address(), GlobalSize(block), format == CF_UNICODETEXT));
    return text.empty() ? Read::kNoText : Read::kText;
}

// Reads the change that is on the clipboard now, and the sequence number it
// has once read: an owner that renders late changes the number as it does.
Read ReadChange(unsigned format, const Marks& marks, DWORD& sequence, std::string& text) {
    if (!OpenClipboard(Window)) {
        return Read::kBusy;
    }
    const OpenClipboardGuard open;
    const Read read = ReadOpen(format, marks, text);
    sequence = GetClipboardSequenceNumber();
    return read;
}

using ListenerCall = BOOL(WINAPI*)(HWND);

ListenerCall FindListener() {
    char forced[4];
    if (GetEnvironmentVariableA(kForceChainVariable, forced, sizeof forced) != 0) {
        return nullptr;
    }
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

}  // namespace

void WatchClipboard(unsigned format, const RecordWriter& write) {
    RecordDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (RecordDone == nullptr) {
        RaiseClipboardBusy(NUVO_HERE);
    }
    SetConsoleCtrlHandler(OnControl, TRUE);
    const Marks marks = RegisterMarks();
    Window = MakeWindow();
    if (Window == nullptr) {
        RaiseClipboardBusy(NUVO_HERE);
    }
    // Taken before joining: a copy made while the watch joins is read.
    DWORD handled = GetClipboardSequenceNumber();
    const ListenerCall listen = FindListener();
    const bool chain = listen == nullptr;
    if (chain) {
        JoinChain();
    } else if (!listen(Window)) {
        RaiseClipboardBusy(NUVO_HERE);
    }

    ChainCheck check(handled);
    RecordFilter filter;
    std::string text;
    bool pending = false;
    unsigned busyAttempts = 0;
    DWORD lastSample = GetTickCount();
    for (;;) {
        DWORD wait = pending ? BusyRetryDelay(busyAttempts) : INFINITE;
        if (chain && !pending) {
            const DWORD sinceSample = GetTickCount() - lastSample;
            const DWORD toSample = sinceSample >= kChainCheckMs ? 0 : kChainCheckMs - sinceSample;
            wait = toSample < wait ? toSample : wait;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.hwnd == Window &&
                (message.message == kClipboardUpdate || message.message == kChainChanged)) {
                check.Notified();
                // One copy may bring several notifications of one change.
                pending = pending || GetClipboardSequenceNumber() != handled;
                continue;
            }
            DispatchMessageA(&message);
        }
        if (chain && !pending && GetTickCount() - lastSample >= kChainCheckMs) {
            lastSample = GetTickCount();
            const ChainCheck::Sample sample = check.Sampled(GetClipboardSequenceNumber());
            pending = sample.read;
            // Out of the chain, while a leave is held up by a hung
            // neighbour, the samples stand in for the notifications.
            if (sample.cut || Joined == 0) {
                RejoinChain();
            }
        }
        if (!pending) {
            continue;
        }
        DWORD sequence = 0;
        const Read read = ReadChange(format, marks, sequence, text);
        if (read == Read::kBusy) {
            ++busyAttempts;
            continue;
        }
        pending = false;
        busyAttempts = 0;
        handled = sequence;
        check.Handled(sequence);
        if (read == Read::kText && filter.Take(text)) {
            WriteRecord(write, text);
        }
    }
}

}  // namespace nuvo
