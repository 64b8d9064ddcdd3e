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

#include "floor_common.h"

using floor_program::Fail;

int main() {
    SIZE_T size = 0;
    const char* base = floor_program::ReadAllInput("utf8_floor", size);
    if (base == nullptr) {
        return 1;
    }
    HGLOBAL text = floor_program::TextBlock(base, size);
    if (text == nullptr) {
        return Fail("utf8_floor: no memory for the text block");
    }

    // The reserve is at most 1.75 GiB, so the length fits an int. The decoder
    // refuses a length of zero: an empty input has the terminator alone.
    const int length = static_cast<int>(size);
    const int units = length == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, base, length, nullptr, 0);
    if (length != 0 && units == 0) {
        return Fail("utf8_floor: the decoder cannot count the text");
    }
    HGLOBAL wide = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE,
                               (static_cast<SIZE_T>(units) + 1) * sizeof(WCHAR));
    WCHAR* wideTo = wide != nullptr ? static_cast<WCHAR*>(GlobalLock(wide)) : nullptr;
    if (wideTo == nullptr) {
        return Fail("utf8_floor: no memory for the Unicode block");
    }
    if (units != 0 && MultiByteToWideChar(CP_UTF8, 0, base, length, wideTo, units) != units) {
        return Fail("utf8_floor: the decoder cannot convert the text");
    }
    wideTo[units] = L'\0';
    GlobalUnlock(wide);

    if (!floor_program::Place({{CF_TEXT, text}, {CF_UNICODETEXT, wide}})) {
        return Fail("utf8_floor: cannot open the clipboard");
    }
    return 0;
}
