// Bytes of a code page decoded to UTF-16, for every reader that decodes.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/ansi.h"

namespace nuvo {

// Decodes bytes of codePage into units, which has room for bytes.size()
// units: no character takes more units than it has bytes, in any code page.
// Gives the number of units written, 0 when the system decodes nothing. A
// character cut off at the end (a lead byte whose second byte is missing)
// becomes U+FFFD.
std::size_t DecodeBytes(unsigned codePage, std::string_view bytes, char16_t* units);

// The lead bytes of codePage, as the system tells them; none for a
// single-byte or unknown one.
LeadBytes LeadBytesOfCodePage(unsigned codePage);

}  // namespace nuvo
