#include "transfer/line_scan.h"

#if !defined(__SSE2__) && (defined(__i386__) || defined(__x86_64__))
#include <emmintrin.h>

namespace nuvo {

namespace {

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

bool HaveSse2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}

const bool UseSse2 = HaveSse2();

}  // namespace

const char* FindLineByteWide(const char* from, const char* end) {
    return UseSse2 ? FindLineByteSse2(from, end) : FindLineByteBytewise(from, end);
}

}  // namespace nuvo

#elif !defined(__SSE2__)

namespace nuvo {

const char* FindLineByteWide(const char* from, const char* end) {
    return FindLineByteBytewise(from, end);
}

}  // namespace nuvo

#endif
