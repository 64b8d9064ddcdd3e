// Text between the system's ANSI code page and UTF-16, for names that the
// clipboard gives in one form and a reader wants in the other.
#pragma once

#include <string>
#include <string_view>

namespace nuvo {

// bytes of the ANSI code page as UTF-16; a byte that is no character becomes
// what the system makes of it.
std::u16string WideFromAnsi(std::string_view bytes);

// text in the ANSI code page, as the system converts a Unicode text for
// CF_TEXT: a character the code page lacks becomes its best fit or '?'.
std::string AnsiFromWide(std::u16string_view text);

}  // namespace nuvo
