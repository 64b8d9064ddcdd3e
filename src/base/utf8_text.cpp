#if defined(__i386__) && !defined(__SSE2__)
#define NUVO_HIGH_BYTES_SSE2        __attribute__((target("sse2")))
#define NUVO_HIGH_BYTES_AT_RUN_TIME 1
#elif defined(__SSE2__)
#define NUVO_HIGH_BYTES_SSE2
#endif

#ifdef NUVO_HIGH_BYTES_SSE2
#include <emmintrin.h>
#endif

#include "base/utf8_text.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace nuvo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t AsciiLengthBytewise(const unsigned char* from, std::size_t n) {
    std::size_t i = 0;
    while (i < n && from[i] < 0x80) {
        ++i;
    }
    return i;
}

#ifdef NUVO_HIGH_BYTES_SSE2

// Sixty-four bytes at a time: their high bits ORed together, one movemask
// per block; only the block that holds a high byte is looked at closely.
NUVO_HIGH_BYTES_SSE2 std::size_t AsciiLengthSse2(const unsigned char* from, std::size_t n) {
    std::size_t i = 0;
    for (; n - i >= 64; i += 64) {
        const auto* at = reinterpret_cast<const __m128i*>(from + i);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                         _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
        if (_mm_movemask_epi8(any) != 0) {
            break;
        }
    }
    for (; n - i >= 16; i += 16) {
        const int mask =
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        if (mask != 0) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
    return i + AsciiLengthBytewise(from + i, n - i);
}

#endif

#ifdef NUVO_HIGH_BYTES_AT_RUN_TIME

bool HaveSse2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}

const bool UseSse2 = HaveSse2();

#endif

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed sequence that starts at bytes[i] (a byte of
// 0x80 or above), or 0. The second byte's range rules out overlong forms,
// surrogates and what lies above U+10FFFF.
std::size_t SequenceLength(const unsigned char* bytes, std::size_t i, std::size_t n) {
    const unsigned char lead = bytes[i];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (n - i < length || bytes[i + 1] < low || bytes[i + 1] > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!IsContinuation(bytes[i + k])) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::size_t AsciiLength(std::string_view bytes) {
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
#if defined(NUVO_HIGH_BYTES_AT_RUN_TIME)
    return UseSse2 ? AsciiLengthSse2(from, bytes.size()) : AsciiLengthBytewise(from, bytes.size());
#elif defined(NUVO_HIGH_BYTES_SSE2)
    return AsciiLengthSse2(from, bytes.size());
#else
    return AsciiLengthBytewise(from, bytes.size());
#endif
}

std::size_t CopyMeasuringAscii(char* out, std::string_view bytes) {
    constexpr std::size_t kPart = 16 * 1024;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = std::min(kPart, bytes.size() - at);
        std::memcpy(out + at, bytes.data() + at, n);
        const std::size_t ascii = AsciiLength(std::string_view(out + at, n));
        at += n;
        if (ascii != n) {
            std::memcpy(out + at, bytes.data() + at, bytes.size() - at);
            return at - n + ascii;
        }
    }
    return bytes.size();
}

std::size_t UnicodeFormLength(std::string_view text, std::size_t asciiLength) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = asciiLength;
    std::size_t units = asciiLength;
    bool sawHigh = false;
    if (i == 0 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        i = kByteOrderMark.size();
        sawHigh = true;
    }
    while (i < n) {
        if (bytes[i] < 0x80) {
            ++i;
            ++units;
            continue;
        }
        const std::size_t length = SequenceLength(bytes, i, n);
        if (length == 0) {
            return kNoUnicodeForm;
        }
        sawHigh = true;
        i += length;
        units += length == 4 ? 2 : 1;
    }
    return sawHigh ? units : kNoUnicodeForm;
}

void WriteUnicodeForm(std::string_view text, char16_t* out) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char32_t lead = bytes[i];
        if (lead < 0x80) {
            *out++ = static_cast<char16_t>(lead);
            ++i;
        } else if (lead < 0xE0) {
            *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3FU));
            i += 2;
        } else if (lead < 0xF0) {
            *out++ = static_cast<char16_t>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3FU) << 6) |
                                           (bytes[i + 2] & 0x3FU));
            i += 3;
        } else {
            const char32_t point = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3FU) << 12) |
                                   ((bytes[i + 2] & 0x3FU) << 6) | (bytes[i + 3] & 0x3FU);
            *out++ = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
            i += 4;
        }
    }
}

}  // namespace nuvo
