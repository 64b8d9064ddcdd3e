// The SSE2 forms of the line scans, sixteen bytes at a time. Included where
// SSE2 is the baseline (inline, every x86-64 build) and, with NUVO_SSE2 set to
// a target attribute, into the 32-bit Windows build, which picks them at run
// time because it still runs on processors without SSE2.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "capture/line_scan.h"

#ifndef NUVO_SSE2
#define NUVO_SSE2
#endif

namespace nuvo {

NUVO_SSE2 inline int LineBytesMask(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1A')));
    return _mm_movemask_epi8(hits);
}

NUVO_SSE2 inline const char* FindLineByteSse2(const char* from, const char* end) {
    if (end - from < 16) {
        return FindLineByteBytewise(from, end);
    }
    if (const int mask = LineBytesMask(from)) {
        return from + __builtin_ctz(static_cast<unsigned>(mask));
    }
    // On from the next 16-byte boundary, so that no load straddles two cache
    // lines. LF, CR and Ctrl+Z are all at most 0x1A: one unsigned minimum
    // finds the blocks that may hold one, and only those get the exact test.
    const __m128i highest = _mm_set1_epi8('\x1A');
    const char* at = from + 16 - (reinterpret_cast<std::uintptr_t>(from) & 15);
    while (end - at >= 32) {
        const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(at + 16));
        const __m128i small = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(low, highest), low),
                                           _mm_cmpeq_epi8(_mm_min_epu8(high, highest), high));
        if (_mm_movemask_epi8(small) != 0) {
            if (const int mask = LineBytesMask(at)) {
                return at + __builtin_ctz(static_cast<unsigned>(mask));
            }
            if (const int mask = LineBytesMask(at + 16)) {
                return at + 16 + __builtin_ctz(static_cast<unsigned>(mask));
            }
        }
        at += 32;
    }
    if (end - at >= 16) {
        if (const int mask = LineBytesMask(at)) {
            return at + __builtin_ctz(static_cast<unsigned>(mask));
        }
        at += 16;
    }
    return FindLineByteBytewise(at, end);
}

NUVO_SSE2 inline ExpandResult CopyExpandingSse2(const char* from, const char* end, char* out) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i ctrlZ = _mm_set1_epi8('\x1A');
    while (end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        unsigned lines = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, ctrlZ))));
        const unsigned limit = stops != 0 ? static_cast<unsigned>(__builtin_ctz(stops)) : 16;
        if (limit < 16) {
            lines &= (1u << limit) - 1;
        }
        // Each piece between line ends goes out as one 16-byte move; the
        // bytes moved past a piece's end are overwritten by what follows.
        const char* piece = from;
        while (lines != 0) {
            const char* lineEnd = from + __builtin_ctz(lines);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece)));
            out += lineEnd - piece;
            out[0] = '\r';
            out[1] = '\n';
            out += 2;
            piece = lineEnd + 1;
            lines &= lines - 1;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece)));
        out += from + limit - piece;
        if (limit < 16) {
            return {from + limit, out};
        }
        from += 16;
    }
    return CopyExpandingBytewise(from, end, out);
}

}  // namespace nuvo
