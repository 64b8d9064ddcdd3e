// What several of the test tools do alike: their command-line values and
// their message loops. Header only, so each tool stays one program file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>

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

}  // namespace tool
