// The floor for the copy run: read all of standard input into memory and put
// it on the clipboard unchanged as one CF_TEXT block, with no line rules.
// Address space is reserved up front and committed as it fills, so the input
// is never copied while it grows; the peak is the input plus the block.
#include <windows.h>

#include "floor_common.h"

using floor_program::Fail;

int main() {
    SIZE_T size = 0;
    const char* base = floor_program::ReadAllInput("baseline", size);
    if (base == nullptr) {
        return 1;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
    char* to = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (to == nullptr) {
        return Fail("baseline: no memory for the block");
    }
    CopyMemory(to, base, size);
    to[size] = '\0';
    HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!OpenClipboard(owner)) {
        return Fail("baseline: cannot open the clipboard");
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    GlobalUnlock(block);
    CloseClipboard();
    DestroyWindow(owner);
    return 0;
}
