// Text on its way to a console or to a UTF-8 reader: where a piece may end,
// and UTF-16 turned into UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/ansi.h"

namespace nuvo {

// The length of the first piece of text that holds at most largest units
// (largest >= 2) and does not end between the two units of a surrogate pair.
std::size_t WidePieceLength(std::u16string_view text, std::size_t largest);

// The length of bytes without a lead byte at its end that still waits for its
// second byte: bytes itself when every double-byte character in it is whole.
std::size_t WholeCharacterLength(std::string_view bytes, const LeadBytes& lead);

// The code page number of UTF-8.
inline constexpr unsigned kUtf8CodePage = 65001;

// The length of the longest start of utf8, at most limit bytes (limit >= 4),
// that does not end inside a UTF-8 sequence: a piece that ends there decodes
// as the whole does.
std::size_t WholeUtf8Length(std::string_view utf8, std::size_t limit);

// Appends text as UTF-8, without a byte-order mark. A unit of a surrogate
// pair without its other half (ill-formed UTF-16) becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);

}  // namespace nuvo
