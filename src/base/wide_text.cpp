/*
 * Finds where UTF-16, double-byte and UTF-8 text can be cut without splitting a character, and
 * encodes UTF-16 as UTF-8. The cutters only compute lengths and the encoder appends to its
 * caller's string, so no state is shared and calls may come in any order.
 */
#include "base/wide_text.h"

#include <algorithm>

namespace nuvo {

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::size_t WidePieceLength(std::u16string_view text, std::size_t largest) {
    std::size_t n = std::min(text.size(), largest);
    // The unit at n is read only when text goes on past the piece. Since largest is at least 2,
    // stepping back still leaves one unit, so a caller's loop advances.
    if (n < text.size() && IsHighSurrogate(text[n - 1]) && IsLowSurrogate(text[n])) {
        --n;
    }
    return n;
}

std::size_t WholeCharacterLength(std::string_view bytes, const LeadBytes& lead) {
    // A byte after the end would be a trail byte exactly when the last one
    // still waits for its second byte.
    return IsTrailByte(bytes, bytes.size(), lead) ? bytes.size() - 1 : bytes.size();
}

std::size_t WholeUtf8Length(std::string_view utf8, std::size_t limit) {
    if (utf8.size() <= limit) {
        return utf8.size();
    }
    std::size_t start = limit;
    // Steps back over at most three continuation bytes, the most a sequence can have, to reach the
    // lead byte at start - 1.
    while (start > 0 && limit - start < 3 &&
           (static_cast<unsigned char>(utf8[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0) {
        return limit;
    }
    const unsigned char first = static_cast<unsigned char>(utf8[start - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // With limit 4 and bytes 61 62 E2 82 AC, start stops at 3 and E2 needs three bytes: 2 + 3 > 4,
    // so the piece ends at 2. A stray continuation byte counts as length 1, so ill-formed text is
    // cut at limit.
    return start - 1 + length > limit ? start - 1 : limit;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t point = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the low unit is then skipped, or
            // it would also come out as U+FFFD.
            point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            point = 0xFFFD;
        }
        if (point < 0x80) {
            out += static_cast<char>(point);
        } else if (point < 0x800) {
            out += static_cast<char>(0xC0 | (point >> 6));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out += static_cast<char>(0xE0 | (point >> 12));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (point >> 18));
            out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
}

}  // namespace nuvo
