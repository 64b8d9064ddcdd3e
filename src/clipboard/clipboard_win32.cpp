#include <windows.h>

#include <cstdlib>

#include "clipboard/clipboard_api.h"

namespace nuvo::sys {

namespace {

constexpr char kOwnerClass[] = "NuvoClipboardOwner";

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

Handle CreateOwnerWindow() {
    static bool registered = false;
    const HINSTANCE self = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = OwnerProcedure;
        windowClass.hInstance = self;
        windowClass.lpszClassName = kOwnerClass;
        registered = RegisterClassA(&windowClass) != 0;
    }
    return CreateWindowExA(WS_EX_TOOLWINDOW, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, self, nullptr);
}

void DestroyOwnerWindow(Handle window) { ::DestroyWindow(static_cast<HWND>(window)); }

bool OpenClipboard(Handle owner) { return ::OpenClipboard(static_cast<HWND>(owner)) != 0; }
void CloseClipboard() { ::CloseClipboard(); }
void EmptyClipboard() { ::EmptyClipboard(); }
bool SetClipboardData(unsigned format, Handle block) {
    return ::SetClipboardData(format, block) != nullptr;
}
Handle GetClipboardData(unsigned format) { return ::GetClipboardData(format); }
bool IsClipboardFormatAvailable(unsigned format) {
    return ::IsClipboardFormatAvailable(format) != 0;
}

unsigned EnumClipboardFormats(unsigned format) { return ::EnumClipboardFormats(format); }
std::size_t GetRegisteredFormatName(unsigned format, char16_t* name, std::size_t size) {
    const int n =
        GetClipboardFormatNameW(format, reinterpret_cast<wchar_t*>(name), static_cast<int>(size));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

unsigned SystemLocale() { return GetSystemDefaultLCID(); }

Handle GlobalAlloc(std::size_t size) { return ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size); }
void* GlobalLock(Handle block) { return ::GlobalLock(block); }
void GlobalUnlock(Handle block) { ::GlobalUnlock(block); }
void GlobalFree(Handle block) { ::GlobalFree(block); }
std::size_t GlobalSize(Handle block) { return ::GlobalSize(block); }

void* TakeMemory(std::size_t size) { return std::malloc(size != 0 ? size : 1); }
void GiveBackMemory(void* memory) { std::free(memory); }

}  // namespace nuvo::sys
