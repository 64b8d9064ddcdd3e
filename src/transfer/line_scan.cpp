#include "transfer/line_scan.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define NUVO_HAVE_SSE2_PATH 1
#endif

namespace nuvo {

namespace {

inline bool IsLineByte(char byte) { return byte == '\n' || byte == '\r' || byte == '\x1A'; }

const char* FindLineByteBytewise(const char* from, const char* end) {
    while (from != end && !IsLineByte(*from)) {
        ++from;
    }
    return from;
}

#ifdef NUVO_HAVE_SSE2_PATH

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
#ifdef __SSE2__
    return true;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#endif
}

const bool UseSse2 = HaveSse2();

#endif

}  // namespace

const char* FindLineByte(const char* from, const char* end) {
#ifdef NUVO_HAVE_SSE2_PATH
    if (UseSse2) {
        return FindLineByteSse2(from, end);
    }
#endif
    return FindLineByteBytewise(from, end);
}

}  // namespace nuvo
