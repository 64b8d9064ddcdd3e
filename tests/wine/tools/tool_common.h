// What several of the test tools do alike: their command-line values, their
// message loops and the programs they start and wait for. Header only, so each tool stays one program file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tool {

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two hex digits a byte, either case; false for an odd count or a non-digit.
inline bool DecodeHex(const char* hex, std::string& bytes) {
    bytes.clear();
    const std::size_t length = std::strlen(hex);
    if (length % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < length; i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Whether argument starts with name ("--stdin=", ...); value is what follows.
inline bool TakeValue(const char* argument, const char* name, const char*& value) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) == 0) {
        value = argument + length;
        return true;
    }
    return false;
}

// Serves the thread's messages, so that nobody who sends one to its windows
// waits, until stop is set (null: never), limitMs have passed (INFINITE:
// never), a wait fails or WM_QUIT arrives; true for WM_QUIT.
inline bool ServeMessages(HANDLE stop, DWORD limitMs) {
    const DWORD start = GetTickCount();
    const DWORD handles = stop != nullptr ? 1 : 0;
    for (;;) {
        DWORD wait = INFINITE;
        if (limitMs != INFINITE) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= limitMs) {
                return false;
            }
            wait = limitMs - spent;
        }
        if (MsgWaitForMultipleObjects(handles, &stop, FALSE, wait, QS_ALLINPUT) !=
            WAIT_OBJECT_0 + handles) {
            return false;  // stopped, time is up, or a failed wait
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return true;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

// own as a handle a child inherits: a copy made inheritable, or own itself
// when it is none or cannot be copied.
inline HANDLE Inheritable(HANDLE own) {
    HANDLE copy = nullptr;
    if (own != nullptr && own != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS)) {
        return copy;
    }
    return own;
}

// Starts commandLine with in, out and err as its standard handles, which it
// inherits; the thread's handle is closed at once. False when CreateProcessA
// fails.
inline bool StartWithHandles(const std::string& commandLine, HANDLE in, HANDLE out, HANDLE err,
                             PROCESS_INFORMATION& process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // CreateProcessA may write into the command line, so it gets its own buffer.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    return true;
}

// The same with a command line of UTF-8 bytes, started as UTF-16
// (CreateProcessW), so that it may name files the ANSI code page cannot.
inline bool StartWithHandlesUtf8(const std::string& commandLine, HANDLE in, HANDLE out, HANDLE err,
                                 PROCESS_INFORMATION& process) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::vector<wchar_t> line(commandLine.size() + 1, L'\0');
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, commandLine.data(), static_cast<int>(commandLine.size()),
                            line.data(), static_cast<int>(line.size()));
    if (n <= 0 && !commandLine.empty()) {
        return false;
    }
    line[static_cast<std::size_t>(n)] = L'\0';
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    return true;
}

// The exit status of process as "0x" and eight hex digits once it has ended
// within ms; "" when it has not, after ending it.
inline std::string AwaitExit(HANDLE process, DWORD ms) {
    if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0) {
        TerminateProcess(process, 255);
        WaitForSingleObject(process, INFINITE);
        return {};
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

}  // namespace tool
