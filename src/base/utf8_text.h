// UTF-8 text and its UTF-16 form: the Unicode item that placement puts
// beside the bytes when they are UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

namespace nuvo {

// The length of the leading run of bytes below 0x80: bytes.size() when all
// of them are ASCII.
std::size_t AsciiLength(std::string_view bytes);

// Copies bytes to out, and gives AsciiLength(bytes): each part of the copy is
// looked at right after it is written, while it is still in the cache, so
// that the look costs next to nothing beside the copy.
std::size_t CopyMeasuringAscii(char* out, std::string_view bytes);

inline constexpr std::size_t kNoUnicodeForm = static_cast<std::size_t>(-1);

// The length in UTF-16 units of text's Unicode form, or kNoUnicodeForm when
// text has none: it holds only ASCII, or it is not well-formed UTF-8 (an
// overlong form, an encoded surrogate, a character above U+10FFFF, a stray
// or missing continuation byte, a sequence cut off at the end). A byte-order
// mark at the start is no part of the form, but counts as the non-ASCII
// character that calls for one. asciiLength is a count of leading bytes the
// caller already knows to be ASCII (at most AsciiLength(text)); the scan
// starts after them.
std::size_t UnicodeFormLength(std::string_view text, std::size_t asciiLength = 0);

// Writes the Unicode form of text, for which UnicodeFormLength gave a length,
// to out, which has room for that many units. Every byte, zero, CR and LF
// included, becomes the character it encodes; nothing else changes.
void WriteUnicodeForm(std::string_view text, char16_t* out);

}  // namespace nuvo
