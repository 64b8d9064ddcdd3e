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

// UnicodeFormLength and WriteUnicodeForm in one pass: decodes text's Unicode
// form into out while checking it, and gives its length in units, or
// kNoUnicodeForm where UnicodeFormLength gives it, or where the form does not
// fit in room units. Writes nothing at out + room or beyond, but may write
// anywhere below it, past the form's end too. room = text.size() always
// suffices, since no byte gives more than one unit. In the widest of the
// forms below that the processor runs, chosen at run time.
std::size_t DecodeUnicodeForm(std::string_view text, char16_t* out, std::size_t room);

// The decoder's forms: ASCII four bytes at a time, for processors without
// SSE2; ASCII sixteen bytes at a time; and besides, with SSSE3, three-byte
// characters four at a time. All decide alike and write the same units.
enum class DecoderForm {
    kWordwise,
    kSse2,
    kSsse3
};

// Whether this processor runs form.
bool CanDecodeWith(DecoderForm form);

// DecodeUnicodeForm in form, which the processor must run.
std::size_t DecodeUnicodeFormWith(DecoderForm form, std::string_view text, char16_t* out,
                                  std::size_t room);

// Whether the first characters after text's leading asciiLength ASCII bytes
// (some dozens of them) are well-formed UTF-8: Shift_JIS and other ANSI text
// almost always fails within its first few characters, so that a block for
// the Unicode form is asked for only for text that is likely UTF-8.
bool BeginsAsUtf8(std::string_view text, std::size_t asciiLength);

}  // namespace nuvo
