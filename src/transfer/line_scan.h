// The scan at the heart of the line reader: where the next byte that the line
// rules care about stands. Done here rather than with memchr, because the
// reader looks for three bytes at once and the memchr of some C runtimes
// (Wine's msvcrt among them) goes byte by byte.
#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nuvo {

struct ExpandResult {
    const char* stop;  // the CR or Ctrl+Z that stopped the copy, or the end
    char* out;         // the end of what was written
};

// Whole mode's inner loop: copies [from, end) to out with every LF written as
// CR LF, up to the first CR or Ctrl+Z. It works sixteen bytes at a time and
// may read up to 16 bytes past end and write up to 32 bytes past what it
// reports: out must have room for 2 * (end - from) + 32 bytes.
ExpandResult CopyExpandingLineEnds(const char* from, const char* end, char* out);

inline bool IsLineByte(char byte) { return byte == '\n' || byte == '\r' || byte == '\x1A'; }

inline const char* FindLineByteBytewise(const char* from, const char* end) {
    while (from != end && !IsLineByte(*from)) {
        ++from;
    }
    return from;
}

#ifdef __SSE2__

// Every build for a processor that always has SSE2 (x86-64, and so the native
// tests and benchmarks) scans sixteen bytes at a time, inline.
inline int LineBytesMask(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1A')));
    return _mm_movemask_epi8(hits);
}

// The first LF, CR or Ctrl+Z in [from, end), or end.
inline const char* FindLineByte(const char* from, const char* end) {
    while (end - from >= 32) {
        const int low = LineBytesMask(from);
        const int high = LineBytesMask(from + 16);
        if ((low | high) != 0) {
            return low != 0 ? from + __builtin_ctz(static_cast<unsigned>(low))
                            : from + 16 + __builtin_ctz(static_cast<unsigned>(high));
        }
        from += 32;
    }
    if (end - from >= 16) {
        if (const int mask = LineBytesMask(from)) {
            return from + __builtin_ctz(static_cast<unsigned>(mask));
        }
        from += 16;
    }
    return FindLineByteBytewise(from, end);
}

#else

// The 32-bit Windows build still runs on processors without SSE2, so its wide
// scan is chosen at run time, behind a call.
const char* FindLineByteWide(const char* from, const char* end);

// The first LF, CR or Ctrl+Z in [from, end), or end. Short lines are common
// enough that their first bytes are looked at one by one, before the call.
inline const char* FindLineByte(const char* from, const char* end) {
    for (int i = 0; i < 8; ++i, ++from) {
        if (from == end || IsLineByte(*from)) {
            return from;
        }
    }
    return FindLineByteWide(from, end);
}

#endif

}  // namespace nuvo
