// watch_run.exe: runs a program that watches the clipboard on a console of
// its own, and ends it with a control event, as a user's Ctrl+C does.
//
//   watch_run.exe --cmdline-hex=HEX --status=PATH [--event=c|none]
//                 [--timeout=SECONDS]
//
// Makes a console of its own, on which it is not ended by Ctrl+C, and starts
// the program (command line HEX, two hex digits a byte) on it with its
// standard output and error those of watch_run.exe and a null standard
// input. When a line arrives on standard input, or standard input ends, it
// raises Ctrl+C for the console's process group (GenerateConsoleCtrlEvent
// with CTRL_C_EVENT and group 0; none: nothing, for a program that ends by
// itself), then waits for the program's end, at most 10 s more. (A group of
// the program's own, CREATE_NEW_PROCESS_GROUP, starts it with Ctrl+C
// ignored, and Wine cannot raise CTRL_BREAK_EVENT.) After SECONDS (default 60) in all, the
// program is ended whatever it does. PATH then gets one line:
//   "status <exit code as 0x%08X> after <ms from the event to the end>"
// or "status timeout after <ms>" when the program had to be ended.
// Exit status: 0, 2 a bad command line, 4 a Win32 call failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tool_common.h"

namespace {

// Standard input as given, before the console of its own replaces it.
HANDLE Input = nullptr;

DWORD WINAPI AwaitLine(void* line) {
    char byte = 0;
    DWORD got = 0;
    while (ReadFile(Input, &byte, 1, &got, nullptr) && got == 1 && byte != '\n') {
    }
    SetEvent(static_cast<HANDLE>(line));
    return 0;
}

BOOL WINAPI IgnoreControl(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

HANDLE Inheritable(HANDLE own) {
    HANDLE copy = nullptr;
    if (own != nullptr && own != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS)) {
        return copy;
    }
    return own;
}

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine, status, event = "c";
    SetConsoleCtrlHandler(IgnoreControl, TRUE);
    DWORD timeout = 60;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (tool::TakeValue(argv[i], "--cmdline-hex=", value)) {
            if (!tool::DecodeHex(value, commandLine)) {
                return 2;
            }
        } else if (tool::TakeValue(argv[i], "--status=", value)) {
            status = value;
        } else if (tool::TakeValue(argv[i], "--event=", value)) {
            event = value;
        } else if (tool::TakeValue(argv[i], "--timeout=", value)) {
            timeout = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        } else {
            std::fprintf(stderr, "watch_run: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (commandLine.empty() || status.empty() || (event != "c" && event != "none")) {
        std::fprintf(stderr,
                     "usage: watch_run.exe --cmdline-hex=HEX --status=PATH "
                     "[--event=c|none] [--timeout=SECONDS]\n");
        return 2;
    }
    const HANDLE output = Inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    const HANDLE error = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    Input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE line = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (line == nullptr) {
        return 4;
    }
    if (HANDLE reader = CreateThread(nullptr, 0, AwaitLine, line, 0, nullptr)) {
        CloseHandle(reader);
    }
    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "watch_run: AllocConsole failed, error %lu\n", GetLastError());
        return 4;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = error;
    std::string buffer = commandLine;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &buffer[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "watch_run: CreateProcessA failed, error %lu\n", GetLastError());
        return 4;
    }
    CloseHandle(process.hThread);
    const DWORD started = GetTickCount();
    HANDLE both[2] = {process.hProcess, line};
    const DWORD woke = WaitForMultipleObjects(2, both, FALSE, timeout * 1000);
    const DWORD raised = GetTickCount();
    if (woke == WAIT_OBJECT_0 + 1 && event != "none") {
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    const DWORD spent = GetTickCount() - started;
    const DWORD left = spent >= timeout * 1000 ? 0 : timeout * 1000 - spent;
    std::string result = tool::AwaitExit(process.hProcess, left < 10000 ? left : 10000);
    const DWORD after = GetTickCount() - raised;
    if (result.empty()) {
        result = "timeout";
    }
    CloseHandle(process.hProcess);
    if (FILE* file = std::fopen(status.c_str(), "w")) {
        std::fprintf(file, "status %s after %lu\n", result.c_str(), after);
        std::fclose(file);
    }
    return 0;
}
