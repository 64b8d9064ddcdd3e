// The floor for a copy of UTF-8 text: what any Windows program gets from the
// system alone. Reads all of standard input as baseline.exe does (address
// space reserved up front, committed as it fills), places the bytes unchanged
// as CF_TEXT and beside them their UTF-16 form as CF_UNICODETEXT, made by the
// system's decoder (MultiByteToWideChar with CP_UTF8, once to count and once
// to convert) into a block of its own with a terminating zero, both in one
// clipboard open. No line rules and no check of the text: malformed bytes
// come out as the decoder's replacement characters. The peak is the input
// plus the two blocks.
#include <windows.h>

namespace {

constexpr SIZE_T kLargestReserve = SIZE_T{7} << 28;  // 1.75 GiB: needs the large-address-aware flag
constexpr SIZE_T kCommitStep = SIZE_T{1} << 24;
constexpr DWORD kReadSize = 64 * 1024;

int Fail(const char* what) {
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), what, static_cast<DWORD>(lstrlenA(what)), &written,
              nullptr);
    return 1;
}

}  // namespace

int main() {
    SIZE_T reserve = kLargestReserve;
    char* base = nullptr;
    while (base == nullptr && reserve != 0) {
        base = static_cast<char*>(VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_READWRITE));
        if (base == nullptr) {
            reserve -= SIZE_T{1} << 28;
        }
    }
    if (base == nullptr) {
        return Fail("utf8_floor: cannot reserve address space\r\n");
    }
    SIZE_T size = 0;
    SIZE_T committed = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        if (committed - size < kReadSize) {
            if (committed + kCommitStep > reserve ||
                VirtualAlloc(base + committed, kCommitStep, MEM_COMMIT, PAGE_READWRITE) ==
                    nullptr) {
                return Fail("utf8_floor: input too large\r\n");
            }
            committed += kCommitStep;
        }
        DWORD got = 0;
        if (!ReadFile(input, base + size, kReadSize, &got, nullptr) || got == 0) {
            break;
        }
        size += got;
    }
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
    char* to = text != nullptr ? static_cast<char*>(GlobalLock(text)) : nullptr;
    if (to == nullptr) {
        return Fail("utf8_floor: no memory for the text block\r\n");
    }
    CopyMemory(to, base, size);
    to[size] = '\0';
    GlobalUnlock(text);

    // The reserve is at most 1.75 GiB, so the length fits an int. The decoder
    // refuses a length of zero: an empty input has the terminator alone.
    const int length = static_cast<int>(size);
    const int units = length == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, base, length, nullptr, 0);
    if (length != 0 && units == 0) {
        return Fail("utf8_floor: the decoder cannot count the text\r\n");
    }
    HGLOBAL wide = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE,
                               (static_cast<SIZE_T>(units) + 1) * sizeof(WCHAR));
    WCHAR* wideTo = wide != nullptr ? static_cast<WCHAR*>(GlobalLock(wide)) : nullptr;
    if (wideTo == nullptr) {
        return Fail("utf8_floor: no memory for the Unicode block\r\n");
    }
    if (units != 0 && MultiByteToWideChar(CP_UTF8, 0, base, length, wideTo, units) != units) {
        return Fail("utf8_floor: the decoder cannot convert the text\r\n");
    }
    wideTo[units] = L'\0';
    GlobalUnlock(wide);

    HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!OpenClipboard(owner)) {
        return Fail("utf8_floor: cannot open the clipboard\r\n");
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text);
    SetClipboardData(CF_UNICODETEXT, wide);
    CloseClipboard();
    DestroyWindow(owner);
    return 0;
}
