// What the floor programs share: a failure said on standard error, and all of
// standard input read into memory the way a copy run at its cheapest reads
// it. Address space is reserved up front and committed as it fills, so the
// input is never copied while it grows.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace floor_program {

inline int Fail(const std::string& what) {
    const std::string line = what + "\r\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
    return 1;
}

// All of standard input, size bytes of it at the address given; null, after
// program's failure is said, when the room for it cannot be had.
inline const char* ReadAllInput(const char* program, SIZE_T& size) {
    constexpr SIZE_T kLargestReserve = SIZE_T{7}
                                       << 28;  // 1.75 GiB: needs the large-address-aware flag
    constexpr SIZE_T kCommitStep = SIZE_T{1} << 24;
    constexpr DWORD kReadSize = 64 * 1024;
    // As much contiguous address space as the process has, in 256 MiB steps.
    SIZE_T reserve = kLargestReserve;
    char* base = nullptr;
    while (base == nullptr && reserve != 0) {
        base = static_cast<char*>(VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_READWRITE));
        if (base == nullptr) {
            reserve -= SIZE_T{1} << 28;
        }
    }
    if (base == nullptr) {
        Fail(std::string(program) + ": cannot reserve address space");
        return nullptr;
    }
    size = 0;
    SIZE_T committed = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        if (committed - size < kReadSize) {
            if (committed + kCommitStep > reserve ||
                VirtualAlloc(base + committed, kCommitStep, MEM_COMMIT, PAGE_READWRITE) ==
                    nullptr) {
                Fail(std::string(program) + ": input too large");
                return nullptr;
            }
            committed += kCommitStep;
        }
        DWORD got = 0;
        if (!ReadFile(input, base + size, kReadSize, &got, nullptr) || got == 0) {
            return base;
        }
        size += got;
    }
}

// A clipboard block holding size bytes from base and a terminating zero,
// unlocked; null when the memory cannot be had.
inline HGLOBAL TextBlock(const char* base, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
    char* to = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (to == nullptr) {
        return nullptr;
    }
    CopyMemory(to, base, size);
    to[size] = '\0';
    GlobalUnlock(block);
    return block;
}

// A format and its block, for Place.
struct Item {
    UINT format;
    HGLOBAL block;
};

// Places the items as the clipboard's whole content in one open, under a
// hidden owner window of the program's own; false when the clipboard cannot
// be opened.
template <std::size_t N>
bool Place(const Item (&items)[N]) {
    HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!OpenClipboard(owner)) {
        return false;
    }
    EmptyClipboard();
    for (const Item& item : items) {
        SetClipboardData(item.format, item.block);
    }
    CloseClipboard();
    DestroyWindow(owner);
    return true;
}

}  // namespace floor_program
