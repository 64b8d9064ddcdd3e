// The floor for nuvop: take the clipboard's CF_TEXT and hand all of it, up to
// its first zero byte, to standard output in one WriteFile call.
#include <windows.h>

#include <cstring>

#include "floor_common.h"

using floor_program::Fail;

int main() {
    HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!OpenClipboard(owner)) {
        return Fail("output_baseline: cannot open the clipboard");
    }
    int status = 0;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        const SIZE_T size = GlobalSize(block);
        const char* text = static_cast<const char*>(GlobalLock(block));
        if (text != nullptr) {
            const void* zero = std::memchr(text, '\0', size);
            const DWORD length = static_cast<DWORD>(
                zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                                : size);
            DWORD written = 0;
            if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr) ||
                written != length) {
                status = Fail("output_baseline: the write was refused");
            }
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    DestroyWindow(owner);
    return status;
}
