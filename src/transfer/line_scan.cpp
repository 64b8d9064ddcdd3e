/*
 * Finds line bytes and copies text with its line ends widened, sixteen bytes at a time where SSE2
 * is at hand and byte by byte otherwise. The build fixes the choice where SSE2 is certain; on
 * other 32-bit x86 builds a flag set during static initialisation decides. The wide routines leave
 * a tail shorter than sixteen bytes to the bytewise ones, so both ways give the same result.
 */
#include "transfer/line_scan.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace nuvo {

namespace {

ExpandResult CopyExpandingBytewise(const char* from, const char* end, char* out) {
    for (; from != end; ++from) {
        if (*from == '\n') {
            *out++ = '\r';
            *out++ = '\n';
        } else if (*from == '\r' || *from == '\x1A') {
            // The stop byte is not consumed: the caller finds it at the returned position.
            break;
        } else {
            *out++ = *from;
        }
    }
    return {from, out};
}

#if defined(__i386__) || defined(__x86_64__)

__attribute__((target("sse2"))) ExpandResult CopyExpandingSse2(const char* from, const char* end,
                                                              char* out) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i ctrlZ = _mm_set1_epi8('\x1A');
    while (end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        unsigned lines = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
        const unsigned stops = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, ctrlZ))));
        // Bit i of a mask stands for from[i], so the lowest set bit is the earliest stop. For
        // "ab\ncd\r" at the start of a block, limit is 5 and lines keeps only bit 2; the output is
        // "ab\r\ncd" and the stop is from + 5.
        const unsigned limit = stops != 0 ? static_cast<unsigned>(__builtin_ctz(stops)) : 16;
        if (limit < 16) {
            lines &= (1u << limit) - 1;
        }
        // Each piece between line ends goes out as one 16-byte move; the
        // bytes moved past a piece's end are overwritten by what follows.
        const char* piece = from;
        while (lines != 0) {
            const char* lineEnd = from + __builtin_ctz(lines);
            // A piece may start as late as from + 16, after an LF in the block's last byte, so
            // this load can reach 16 bytes past the block.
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

#endif

#if defined(__i386__) && !defined(__SSE2__)

__attribute__((target("sse2"))) inline int LineBytesMask(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1A')));
    return _mm_movemask_epi8(hits);
}

__attribute__((target("sse2"))) const char* FindLineByteSse2(const char* from, const char* end) {
    while (end - from >= 32) {
        const int low = LineBytesMask(from);
        const int high = LineBytesMask(from + 16);
        if ((low | high) != 0) {
            // The lower half comes first in the text, so its hit wins even when both halves have
            // one.
            return low != 0 ? from + __builtin_ctz(low) : from + 16 + __builtin_ctz(high);
        }
        from += 32;
    }
    if (end - from >= 16) {
        if (const int mask = LineBytesMask(from)) {
            return from + __builtin_ctz(mask);
        }
        from += 16;
    }
    return FindLineByteBytewise(from, end);
}

// The 32-bit Windows build still runs on processors without SSE2.
bool HaveSse2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}

// Still false if another static initialiser scans before this is set, which only selects the
// slower bytewise path.
const bool UseSse2 = HaveSse2();

#endif

}  // namespace

#ifndef __SSE2__

const char* FindLineByteWide(const char* from, const char* end) {
#ifdef __i386__
    if (UseSse2) {
        return FindLineByteSse2(from, end);
    }
#endif
    return FindLineByteBytewise(from, end);
}

#endif

ExpandResult CopyExpandingLineEnds(const char* from, const char* end, char* out) {
#if defined(__SSE2__)
    return CopyExpandingSse2(from, end, out);
#elif defined(__i386__)
    return UseSse2 ? CopyExpandingSse2(from, end, out) : CopyExpandingBytewise(from, end, out);
#else
    return CopyExpandingBytewise(from, end, out);
#endif
}

}  // namespace nuvo
