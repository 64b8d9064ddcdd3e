// chain_neighbour.exe: a clipboard viewer of the old kind, good or bad, for
// the tests of the viewer chain of nuvop's watch.
//
//   chain_neighbour.exe MODE [SECONDS]
//
// Joins the viewer chain (SetClipboardViewer), writes "joined next <window
// class of the viewer after it, or none>", then behaves as MODE says until a line arrives on standard input, its
// standard input ends or SECONDS (default 60) have passed:
//
//   proper        passes every message on, as the rules ask; at the end it
//                 leaves the chain (ChangeClipboardChain)
//   no-pass-on    takes the messages and passes none on; leaves at the end
//   exit          passes messages on, but at the end exits without leaving
//   hang          takes no messages at all until the end, then leaves
//
// Each WM_DRAWCLIPBOARD that it takes (but the one from inside its own
// SetClipboardViewer) is written as "draw <GetClipboardSequenceNumber>".
// Output lines end in LF and are flushed at once. Exit status 0; 4 when no
// window can be made.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tool_common.h"

namespace {

constexpr char kClassName[] = "NuvoTestChainNeighbour";

HWND Next = nullptr;
bool PassOn = true;
bool Joining = false;

void Say(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWCLIPBOARD:
            if (!Joining) {
                Say("draw " + std::to_string(GetClipboardSequenceNumber()));
            }
            if (PassOn && Next != nullptr) {
                SendMessageA(Next, message, wParam, lParam);
            }
            return 0;
        case WM_CHANGECBCHAIN:
            if (reinterpret_cast<HWND>(wParam) == Next) {
                Next = reinterpret_cast<HWND>(lParam);
            } else if (PassOn && Next != nullptr) {
                SendMessageA(Next, message, wParam, lParam);
            }
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

DWORD WINAPI AwaitStop(void* stop) {
    char byte = 0;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got == 1 &&
           byte != '\n') {
    }
    SetEvent(static_cast<HANDLE>(stop));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    const DWORD seconds = argc >= 3 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 60;
    if (mode != "proper" && mode != "no-pass-on" && mode != "exit" && mode != "hang") {
        std::fprintf(stderr, "usage: chain_neighbour.exe proper|no-pass-on|exit|hang [SECONDS]\n");
        return 2;
    }
    PassOn = mode != "no-pass-on";
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (window == nullptr || stop == nullptr) {
        return 4;
    }
    if (HANDLE reader = CreateThread(nullptr, 0, AwaitStop, stop, 0, nullptr)) {
        CloseHandle(reader);
    }
    Joining = true;
    Next = SetClipboardViewer(window);
    Joining = false;
    char name[64] = "none";
    if (Next != nullptr && GetClassNameA(Next, name, sizeof name) == 0) {
        std::strcpy(name, "unknown");
    }
    Say(std::string("joined next ") + name);
    if (mode == "hang") {
        WaitForSingleObject(stop, seconds * 1000);
    } else {
        tool::ServeMessages(stop, seconds * 1000);
    }
    if (mode == "exit") {
        Say("exit");
        ExitProcess(0);
    }
    ChangeClipboardChain(window, Next);
    Say("left");
    return 0;
}
