#if defined(__i386__) && !defined(__SSE2__)
#define NUVO_HIGH_BYTES_SSE2        __attribute__((target("sse2")))
#define NUVO_HIGH_BYTES_AT_RUN_TIME 1
#elif defined(__SSE2__)
#define NUVO_HIGH_BYTES_SSE2
#endif

#ifdef NUVO_HIGH_BYTES_SSE2
#include <emmintrin.h>
#endif

// The decoder's form for three-byte characters, with SSSE3's byte shuffle,
// is chosen at run time wherever the processor may lack it.
#if defined(NUVO_HIGH_BYTES_SSE2) && defined(__SSSE3__)
#define NUVO_DECODE_SSSE3
#elif defined(NUVO_HIGH_BYTES_SSE2)
#define NUVO_DECODE_SSSE3      __attribute__((target("ssse3")))
#define NUVO_SSSE3_AT_RUN_TIME 1
#endif

#ifdef NUVO_DECODE_SSSE3
#include <tmmintrin.h>
#endif

#include "base/utf8_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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

#ifdef NUVO_SSSE3_AT_RUN_TIME

bool HaveSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

const bool UseSsse3 = HaveSsse3();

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

// Writes the character of the well-formed sequence of length bytes at from:
// one unit, or a surrogate pair for four bytes; gives how many units.
std::size_t WriteCharacter(const unsigned char* from, std::size_t length, char16_t* out) {
    const char32_t lead = from[0];
    if (length == 1) {
        out[0] = static_cast<char16_t>(lead);
        return 1;
    }
    if (length == 2) {
        out[0] = static_cast<char16_t>(((lead & 0x1F) << 6) | (from[1] & 0x3FU));
        return 1;
    }
    if (length == 3) {
        out[0] = static_cast<char16_t>(((lead & 0x0F) << 12) | ((from[1] & 0x3FU) << 6) |
                                       (from[2] & 0x3FU));
        return 1;
    }
    const char32_t point = ((lead & 0x07) << 18) | ((from[1] & 0x3FU) << 12) |
                           ((from[2] & 0x3FU) << 6) | (from[3] & 0x3FU);
    out[0] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    return 2;
}

// The one-pass decoder. Characters beyond ASCII are read four bytes at a
// time: each of the two-, three- and four-byte forms is told by one mask of
// its lead and continuation bits, and checked by the range of its code point
// (below the form's least: overlong; D800-DFFF: a surrogate; above 10FFFF),
// which decides exactly what SequenceLength's ranges of the second byte
// decide. The last three bytes of the text go through SequenceLength itself.
static_assert(std::endian::native == std::endian::little, "the masks read the bytes in order");

// Decodes the character at bytes[i], a byte of 0x80 or above, into out[o...]:
// false when its sequence is not well-formed, or its units do not fit below
// room.
[[gnu::always_inline]] inline bool DecodeCharacter(const unsigned char* bytes, std::size_t n,
                                                   std::size_t& i, char16_t* out, std::size_t room,
                                                   std::size_t& o) {
    if (n - i < 4) {
        const std::size_t length = SequenceLength(bytes, i, n);
        if (length == 0 || room - o < (length == 4 ? 2U : 1U)) {
            return false;
        }
        o += WriteCharacter(bytes + i, length, out + o);
        i += length;
        return true;
    }
    std::uint32_t w = 0;
    std::memcpy(&w, bytes + i, sizeof w);
    if ((w & 0xC0C0F0U) == 0x8080E0U) {
        const std::uint32_t point =
            ((w & 0x0FU) << 12) | ((w & 0x3F00U) >> 2) | ((w >> 16) & 0x3FU);
        if (point < 0x800 || point - 0xD800U < 0x800U || o == room) {
            return false;
        }
        out[o++] = static_cast<char16_t>(point);
        i += 3;
        return true;
    }
    if ((w & 0xC0E0U) == 0x80C0U) {
        const std::uint32_t point = ((w & 0x1FU) << 6) | ((w >> 8) & 0x3FU);
        if (point < 0x80 || o == room) {
            return false;
        }
        out[o++] = static_cast<char16_t>(point);
        i += 2;
        return true;
    }
    if ((w & 0xC0C0C0F8U) == 0x808080F0U) {
        const std::uint32_t point =
            ((w & 0x07U) << 18) | ((w & 0x3F00U) << 4) | ((w >> 10) & 0xFC0U) | ((w >> 24) & 0x3FU);
        if (point - 0x10000U > 0xFFFFFU || room - o < 2) {
            return false;
        }
        out[o++] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
        out[o++] = static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        i += 4;
        return true;
    }
    return false;
}

// The characters from bytes[i] up to the next ASCII byte or the end.
[[gnu::always_inline]] inline bool DecodeHighRun(const unsigned char* bytes, std::size_t n,
                                                 std::size_t& i, char16_t* out, std::size_t room,
                                                 std::size_t& o) {
    while (i < n && bytes[i] >= 0x80) {
        if (!DecodeCharacter(bytes, n, i, out, room, o)) {
            return false;
        }
    }
    return true;
}

// Without SSE2: ASCII four bytes at a time.
std::size_t DecodeWordwise(const unsigned char* bytes, std::size_t n, std::size_t i, char16_t* out,
                           std::size_t room, bool sawHigh) {
    std::size_t o = 0;
    while (i < n) {
        if (n - i >= 4 && room - o >= 4) {
            std::uint32_t w = 0;
            std::memcpy(&w, bytes + i, sizeof w);
            if ((w & 0x80808080U) == 0) {
                out[o] = static_cast<char16_t>(w & 0xFF);
                out[o + 1] = static_cast<char16_t>((w >> 8) & 0xFF);
                out[o + 2] = static_cast<char16_t>((w >> 16) & 0xFF);
                out[o + 3] = static_cast<char16_t>(w >> 24);
                i += 4;
                o += 4;
                continue;
            }
        }
        if (bytes[i] < 0x80) {
            if (o == room) {
                return kNoUnicodeForm;
            }
            out[o++] = bytes[i++];
            continue;
        }
        sawHigh = true;
        if (!DecodeHighRun(bytes, n, i, out, room, o)) {
            return kNoUnicodeForm;
        }
    }
    return sawHigh ? o : kNoUnicodeForm;
}

#ifdef NUVO_HIGH_BYTES_SSE2

// Sixteen bytes are widened and stored whatever they hold, and as many units
// kept as the block begins with ASCII bytes: a run of any length costs no
// branch per byte. The stores beyond the kept units stay below room, and
// what they leave there is written over or lies past the form's end.
// HighRun decodes what follows up to the next ASCII byte.
template <bool (*HighRun)(const unsigned char*, std::size_t, std::size_t&, char16_t*, std::size_t,
                          std::size_t&)>
[[gnu::always_inline]] NUVO_HIGH_BYTES_SSE2 inline std::size_t DecodeBlockwise(
    const unsigned char* bytes, std::size_t n, std::size_t i, char16_t* out, std::size_t room,
    bool sawHigh) {
    std::size_t o = 0;
    const __m128i zero = _mm_setzero_si128();
    while (i < n) {
        if (n - i >= 16 && room - o >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            auto* to = reinterpret_cast<__m128i*>(out + o);
            _mm_storeu_si128(to, _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi8(block, zero));
            const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
            if (high == 0) {
                i += 16;
                o += 16;
                continue;
            }
            const auto ascii = static_cast<std::size_t>(__builtin_ctz(high));
            i += ascii;
            o += ascii;
        } else if (bytes[i] < 0x80) {
            if (o == room) {
                return kNoUnicodeForm;
            }
            out[o++] = bytes[i++];
            continue;
        }
        sawHigh = true;
        if (!HighRun(bytes, n, i, out, room, o)) {
            return kNoUnicodeForm;
        }
    }
    return sawHigh ? o : kNoUnicodeForm;
}

NUVO_HIGH_BYTES_SSE2 bool DecodeHighRunSse2(const unsigned char* bytes, std::size_t n,
                                            std::size_t& i, char16_t* out, std::size_t room,
                                            std::size_t& o) {
    return DecodeHighRun(bytes, n, i, out, room, o);
}

NUVO_HIGH_BYTES_SSE2 std::size_t DecodeSse2(const unsigned char* bytes, std::size_t n,
                                            std::size_t i, char16_t* out, std::size_t room,
                                            bool sawHigh) {
    return DecodeBlockwise<DecodeHighRunSse2>(bytes, n, i, out, room, sawHigh);
}

#endif

#ifdef NUVO_DECODE_SSSE3

// Four three-byte characters at a time, as almost all of Japanese and
// Chinese text is: when the next twelve bytes are four lead bytes E0-EF each
// with its two continuation bytes, each character's bytes are shuffled into
// a 32-bit lane, put together, and checked for overlong forms and surrogates
// all at once. Anything else, and a block that fails the check, goes one
// character at a time, which decides exactly.
NUVO_DECODE_SSSE3 bool DecodeHighRunSsse3(const unsigned char* bytes, std::size_t n, std::size_t& i,
                                          char16_t* out, std::size_t room, std::size_t& o) {
    const __m128i leadBits = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i lead = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i continuationBits = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
    // Lane k: bytes 3k+2, 3k+1, 3k, then zero.
    const __m128i toLanes = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i toUnits = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i low6 = _mm_set1_epi32(0x3F);
    const __m128i middle6 = _mm_set1_epi32(0xFC0);
    const __m128i high4 = _mm_set1_epi32(0xF000);
    const __m128i leastOfThree = _mm_set1_epi32(0x800);
    const __m128i surrogateBits = _mm_set1_epi32(0xF800);
    const __m128i surrogate = _mm_set1_epi32(0xD800);
    while (i < n && bytes[i] >= 0x80) {
        if (n - i >= 16 && room - o >= 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const auto leads = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(block, leadBits), lead)));
            const auto continuations = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_and_si128(block, continuationBits), continuation)));
            if ((leads & 0xFFF) == 0x249 && (continuations & 0xFFF) == 0xDB6) {
                const __m128i lanes = _mm_shuffle_epi8(block, toLanes);
                const __m128i points =
                    _mm_or_si128(_mm_or_si128(_mm_and_si128(lanes, low6),
                                              _mm_and_si128(_mm_srli_epi32(lanes, 2), middle6)),
                                 _mm_and_si128(_mm_srli_epi32(lanes, 4), high4));
                const __m128i bad =
                    _mm_or_si128(_mm_cmpgt_epi32(leastOfThree, points),
                                 _mm_cmpeq_epi32(_mm_and_si128(points, surrogateBits), surrogate));
                if (_mm_movemask_epi8(bad) == 0) {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o),
                                     _mm_shuffle_epi8(points, toUnits));
                    i += 12;
                    o += 4;
                    continue;
                }
            }
        }
        if (!DecodeCharacter(bytes, n, i, out, room, o)) {
            return false;
        }
    }
    return true;
}

NUVO_DECODE_SSSE3 std::size_t DecodeSsse3(const unsigned char* bytes, std::size_t n, std::size_t i,
                                          char16_t* out, std::size_t room, bool sawHigh) {
    return DecodeBlockwise<DecodeHighRunSsse3>(bytes, n, i, out, room, sawHigh);
}

#endif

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
        // The text is well-formed: the lead byte alone tells the length.
        const unsigned char lead = bytes[i];
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out += WriteCharacter(bytes + i, length, out);
        i += length;
    }
}

bool CanDecodeWith(DecoderForm form) {
#if defined(NUVO_HIGH_BYTES_AT_RUN_TIME)
    const bool sse2 = UseSse2;
#elif defined(NUVO_HIGH_BYTES_SSE2)
    const bool sse2 = true;
#else
    const bool sse2 = false;
#endif
#if defined(NUVO_SSSE3_AT_RUN_TIME)
    const bool ssse3 = sse2 && UseSsse3;
#elif defined(NUVO_DECODE_SSSE3)
    const bool ssse3 = true;
#else
    const bool ssse3 = false;
#endif
    switch (form) {
        case DecoderForm::kWordwise: return true;
        case DecoderForm::kSse2: return sse2;
        case DecoderForm::kSsse3: return ssse3;
    }
    return false;
}

std::size_t DecodeUnicodeFormWith(DecoderForm form, std::string_view text, char16_t* out,
                                  std::size_t room) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const bool marked = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    const std::size_t from = marked ? kByteOrderMark.size() : 0;
    switch (form) {
#ifdef NUVO_DECODE_SSSE3
        case DecoderForm::kSsse3: return DecodeSsse3(bytes, text.size(), from, out, room, marked);
#endif
#ifdef NUVO_HIGH_BYTES_SSE2
        case DecoderForm::kSse2: return DecodeSse2(bytes, text.size(), from, out, room, marked);
#endif
        default: return DecodeWordwise(bytes, text.size(), from, out, room, marked);
    }
}

namespace {

// The widest form this processor runs.
DecoderForm BestForm() {
    for (const DecoderForm form : {DecoderForm::kSsse3, DecoderForm::kSse2}) {
        if (CanDecodeWith(form)) {
            return form;
        }
    }
    return DecoderForm::kWordwise;
}

const DecoderForm Best = BestForm();

}  // namespace

std::size_t DecodeUnicodeForm(std::string_view text, char16_t* out, std::size_t room) {
    return DecodeUnicodeFormWith(Best, text, out, room);
}

bool BeginsAsUtf8(std::string_view text, std::size_t asciiLength) {
    constexpr int kLook = 64;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = asciiLength;
    for (int seen = 0; seen < kLook && i < text.size(); ++seen) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(bytes, i, text.size());
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace nuvo
