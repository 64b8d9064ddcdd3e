/*
 * Carries the clipboard code's system calls out through Win32, turning handles, BOOLs and counts
 * into the plain types its callers use. Most functions pass straight through and leave failure to
 * the caller as null, false or 0. The order of calls is the caller's to keep: the clipboard must
 * be open before data is fetched, set or enumerated, and a block locked before its bytes are read.
 * The two kinds of window share one class, registered when the first of them is created.
 */
#include <windows.h>

#include <cstdlib>

#include "base/decode_win32.h"
#include "clipboard/clipboard_api.h"

namespace nuvo::sys {

namespace {

constexpr char kOwnerClass[] = "NuvoClipboardOwner";

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The owner windows' class, registered on first use.
void RegisterOwnerClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = OwnerProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kOwnerClass;
        // A failed registration leaves the flag false, so the next window created tries again.
        registered = RegisterClassA(&windowClass) != 0;
    }
}

}  // namespace

Handle CreateOwnerWindow() {
    RegisterOwnerClass();
    return CreateWindowExA(WS_EX_TOOLWINDOW, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

Handle CreateReaderWindow() {
    RegisterOwnerClass();
    // A message-only window is never shown or enumerated and gets no broadcast messages.
    return CreateWindowExA(0, kOwnerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void DestroyOwnerWindow(Handle window) { ::DestroyWindow(static_cast<HWND>(window)); }

// The leading :: matters in these wrappers: the bare name would find the wrapper itself and
// recurse.
bool OpenClipboard(Handle owner) { return ::OpenClipboard(static_cast<HWND>(owner)) != 0; }
void CloseClipboard() { ::CloseClipboard(); }
void EmptyClipboard() { ::EmptyClipboard(); }
// On true the system owns block and the caller must not free it; on false it is still the
// caller's.
bool SetClipboardData(unsigned format, Handle block) {
    return ::SetClipboardData(format, block) != nullptr;
}
Handle GetClipboardData(unsigned format) { return ::GetClipboardData(format); }
bool IsClipboardFormatAvailable(unsigned format) {
    return ::IsClipboardFormatAvailable(format) != 0;
}

// Passing 0 starts the listing; 0 comes back at its end, and also on failure.
unsigned EnumClipboardFormats(unsigned format) { return ::EnumClipboardFormats(format); }
Handle ClipboardOwner() { return GetClipboardOwner(); }
std::size_t GetRegisteredFormatName(unsigned format, char16_t* name, std::size_t size) {
    const int n =
        GetClipboardFormatNameW(format, reinterpret_cast<wchar_t*>(name), static_cast<int>(size));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

unsigned RegisterFormat(const char* name) { return RegisterClipboardFormatA(name); }
std::uint32_t ClipboardSequence() { return GetClipboardSequenceNumber(); }

unsigned SystemLocale() { return GetSystemDefaultLCID(); }

unsigned CodePageOfLocale(unsigned locale) {
    // The system gives the number as decimal text, so "1252" becomes 1252; eight bytes hold five
    // digits and the ending zero.
    char codePage[8] = {};
    if (GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, codePage, sizeof codePage) == 0) {
        return 0;
    }
    const unsigned number = static_cast<unsigned>(std::strtoul(codePage, nullptr, 10));
    // 0 stands for a locale that has no ANSI code page of its own (Unicode only).
    return number != 0 && IsValidCodePage(number) ? number : 0;
}

unsigned AnsiCodePage() { return GetACP(); }

LeadBytes LeadBytesOf(unsigned codePage) { return LeadBytesOfCodePage(codePage); }

std::size_t DecodeAnsi(unsigned codePage, std::string_view bytes, char16_t* units) {
    return DecodeBytes(codePage, bytes, units);
}

void Pause(unsigned milliseconds) { Sleep(milliseconds); }

// SetClipboardData requires memory allocated as moveable.
Handle GlobalAlloc(std::size_t size) { return ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size); }
void* GlobalLock(Handle block) { return ::GlobalLock(block); }
void GlobalUnlock(Handle block) { ::GlobalUnlock(block); }
void GlobalFree(Handle block) { ::GlobalFree(block); }
// Without GMEM_MOVEABLE, a moveable block that is locked is reallocated in
// place or not at all.
bool GlobalReAlloc(Handle block, std::size_t size) {
    return ::GlobalReAlloc(block, size, 0) != nullptr;
}
std::size_t GlobalSize(Handle block) { return ::GlobalSize(block); }

// malloc(0) may return null, which callers take for exhausted memory; one byte keeps an empty
// text's piece distinct from that.
void* TakeMemory(std::size_t size) { return std::malloc(size != 0 ? size : 1); }
void GiveBackMemory(void* memory) { std::free(memory); }

}  // namespace nuvo::sys
