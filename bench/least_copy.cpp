// The least that a copy of piped text can cost: told the input's size on its
// command line (which a pipe cannot tell a program), it makes the clipboard
// block at once and reads standard input straight into it, with no memory
// of its own, no copy and no look at a byte, then places it as CF_TEXT. No
// copy program can do less and place the same bytes, so its time beside the
// floor's bounds what any such program can reach beside the floor.
#include <windows.h>

#include <cstdlib>

#include "floor_common.h"

using floor_program::Fail;

int main(int argc, char** argv) {
    if (argc != 2) {
        return Fail("usage: least_copy SIZE < input");
    }
    const SIZE_T size = std::strtoul(argv[1], nullptr, 10);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
    char* to = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (to == nullptr) {
        return Fail("least_copy: no memory for the block");
    }
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    SIZE_T got = 0;
    DWORD read = 0;
    // 64 KiB reads, as the floor's: a pipe gives no more at a time.
    constexpr SIZE_T kReadSize = 64 * 1024;
    while (got < size &&
           ReadFile(input, to + got,
                    static_cast<DWORD>(size - got < kReadSize ? size - got : kReadSize), &read,
                    nullptr) &&
           read != 0) {
        got += read;
    }
    to[got] = '\0';
    GlobalUnlock(block);
    if (!floor_program::Place({{CF_TEXT, block}})) {
        return Fail("least_copy: cannot open the clipboard");
    }
    return 0;
}
