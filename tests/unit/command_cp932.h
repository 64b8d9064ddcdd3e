// Code page 932 text rules as a Japanese Windows applies them to Shift_JIS
// bytes: lead bytes 81-9F and E0-FC take the next byte with them; the letters
// A-Z and the full-width Latin, Greek and Cyrillic capitals have a lower case.
// The native tests use them in place of the system's functions; the Wine tests
// check them against those. Unlike the system, they leave the bytes of an
// unassigned or broken double-byte character as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvo::cp932 {

inline bool IsLeadByte(char byte) {
    const unsigned b = static_cast<unsigned char>(byte);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A lead byte before the NUL is a character of its own.
inline const char* CharNext(const char* p) {
    if (*p == '\0') {
        return p;
    }
    return IsLeadByte(*p) && p[1] != '\0' ? p + 2 : p + 1;
}

// The lower case of a double-byte character, or the character itself: the
// full-width Latin, Greek and Cyrillic capitals have one.
inline unsigned LowerDoubleByte(unsigned c) {
    if (c >= 0x8260 && c <= 0x8279) {  // Ａ-Ｚ to ａ-ｚ
        return c + 0x21;
    }
    if (c >= 0x839F && c <= 0x83B6) {  // Α-Ω to α-ω
        return c + 0x20;
    }
    if (c >= 0x8440 && c <= 0x8460) {  // А-Я to а-я, whose codes skip 847F
        const unsigned lower = c + 0x30;
        return lower >= 0x847F ? lower + 1 : lower;
    }
    return c;
}

inline void LowerCaseBuffer(char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (IsLeadByte(bytes[i]) && i + 1 < size) {
            const unsigned c = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 8 |
                               static_cast<unsigned char>(bytes[i + 1]);
            const unsigned lower = LowerDoubleByte(c);
            bytes[i] = static_cast<char>(lower >> 8);
            bytes[i + 1] = static_cast<char>(lower & 0xFF);
            ++i;  // the second byte may look like a letter, but is none
        } else if (bytes[i] >= 'A' && bytes[i] <= 'Z') {
            bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
        }
    }
}

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
    std::string x(a), y(b);
    LowerCaseBuffer(x.data(), x.size());
    LowerCaseBuffer(y.data(), y.size());
    return x == y;
}

}  // namespace nuvo::cp932
