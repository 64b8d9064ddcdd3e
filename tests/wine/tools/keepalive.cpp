// keepalive.exe: keeps the test prefix's clipboard alive between program runs.
//
// Wine empties a prefix's clipboard about a second after the last process of
// the prefix has ended. This program owns a hidden window and runs a message
// loop for the whole test session, so that what one program leaves on the
// clipboard is still there for the next one, as on Windows.
//
//   keepalive.exe [--max-seconds=N]  run until stopped; with N, end by itself
//                                    after N seconds (a guard for runs whose
//                                    clean-up never comes)
//   keepalive.exe --stop             ask the running instance to end; exit 0
//                                    when one was running, 1 otherwise
//
// Writes "ready" and a line end on standard output once its window exists.
// Ends on WM_CLOSE, WM_QUIT, the stop event or the time limit, with status 0.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "tool_common.h"

namespace {

constexpr char kStopEvent[] = "nuvo-test-keepalive-stop";
constexpr char kClassName[] = "NuvoTestKeepAlive";

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void WriteOut(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)),
              &written, nullptr);
}

int Stop() {
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, kStopEvent);
    if (event == nullptr) {
        return 1;
    }
    SetEvent(event);
    CloseHandle(event);
    return 0;
}

int Run(DWORD limitMs) {
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, kStopEvent);
    if (stop == nullptr) {
        WriteOut("keepalive: CreateEventA failed\n");
        return 1;
    }
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, "nuvo test keepalive", WS_POPUP, 0,
                                  0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        WriteOut("keepalive: CreateWindowExA failed\n");
        return 1;
    }
    WriteOut("ready\n");
    tool::ServeMessages(stop, limitMs);
    if (IsWindow(window)) {
        DestroyWindow(window);
    }
    CloseHandle(stop);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD limitMs = INFINITE;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stop") == 0) {
            return Stop();
        }
        if (std::strncmp(argv[i], "--max-seconds=", 14) == 0) {
            limitMs = static_cast<DWORD>(std::strtoul(argv[i] + 14, nullptr, 10)) * 1000;
            continue;
        }
        WriteOut("usage: keepalive.exe [--max-seconds=N] | --stop\n");
        return 2;
    }
    return Run(limitMs);
}
