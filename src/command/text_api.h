// The system's text rules for its ANSI code page that the command line needs,
// one function each. The product links the real ones (text_win32.cpp); the
// native tests link a code page 932 stand-in.
#pragma once

#include <cstddef>
#include <string_view>

namespace nuvo::sys {

// The character after the one at position (CharNextA): both bytes of a
// double-byte character are stepped over together; at the NUL it stays put.
const char* NextChar(const char* position);

// Whether a and b are the same text regardless of letter case, by the rules of
// the user's locale (CompareStringA with NORM_IGNORECASE). A failed comparison
// counts as unequal.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Lower-cases size bytes in place (CharLowerBuffA); the length never changes.
void LowerCaseBuffer(char* bytes, std::size_t size);

}  // namespace nuvo::sys
