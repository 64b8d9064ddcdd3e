/*
 * Carries out the command line's text rules with the matching Windows ANSI calls.
 */
#include <windows.h>

#include "command/text_api.h"

namespace nuvo::sys {

const char* NextChar(const char* position) { return CharNextA(position); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Lengths are passed because a view need not end in a NUL. A failure returns 0, which is not
    // CSTR_EQUAL.
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                          static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

void LowerCaseBuffer(char* bytes, std::size_t size) {
    CharLowerBuffA(bytes, static_cast<DWORD>(size));
}

}  // namespace nuvo::sys
