// The floor for the copy run: read all of standard input into memory and put
// it on the clipboard unchanged as one CF_TEXT block, with no line rules.
// Address space is reserved up front and committed as it fills, so the input
// is never copied while it grows; the peak is the input plus the block.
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
        return Fail("baseline: cannot reserve address space\r\n");
    }
    SIZE_T size = 0;
    SIZE_T committed = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        if (committed - size < kReadSize) {
            if (committed + kCommitStep > reserve ||
                VirtualAlloc(base + committed, kCommitStep, MEM_COMMIT, PAGE_READWRITE) ==
                    nullptr) {
                return Fail("baseline: input too large\r\n");
            }
            committed += kCommitStep;
        }
        DWORD got = 0;
        if (!ReadFile(input, base + size, kReadSize, &got, nullptr) || got == 0) {
            break;
        }
        size += got;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
    char* to = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (to == nullptr) {
        return Fail("baseline: no memory for the block\r\n");
    }
    CopyMemory(to, base, size);
    to[size] = '\0';
    HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!OpenClipboard(owner)) {
        return Fail("baseline: cannot open the clipboard\r\n");
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    GlobalUnlock(block);
    CloseClipboard();
    DestroyWindow(owner);
    return 0;
}
