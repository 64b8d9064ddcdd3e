/*
 * Settles which form of the scans a caller reaches: a 32-bit x86 build without SSE2 compiles both
 * and picks one per call from a flag, a build with SSE2 copies with that form directly, and the
 * rest go bytewise.
 */
#if defined(__i386__) && !defined(__SSE2__)
// Must precede the include, which otherwise defines the macro as empty.
#define NUVO_SSE2 __attribute__((target("sse2")))
#include "capture/line_scan_sse2.h"
#define NUVO_SSE2_AT_RUN_TIME 1
#endif

#include "capture/line_scan.h"

namespace nuvo {

#ifdef NUVO_SSE2_AT_RUN_TIME

namespace {

bool HaveSse2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}

// Reads false until initialized, so a call from an earlier static initializer goes bytewise, with
// the same result.
const bool UseSse2 = HaveSse2();

}  // namespace

const char* FindLineByteWide(const char* from, const char* end) {
    return UseSse2 ? FindLineByteSse2(from, end) : FindLineByteBytewise(from, end);
}

ExpandResult CopyExpandingLineEnds(const char* from, const char* end, char* out) {
    return UseSse2 ? CopyExpandingSse2(from, end, out) : CopyExpandingBytewise(from, end, out);
}

#elif defined(__SSE2__)

ExpandResult CopyExpandingLineEnds(const char* from, const char* end, char* out) {
    return CopyExpandingSse2(from, end, out);
}

#else

const char* FindLineByteWide(const char* from, const char* end) {
    return FindLineByteBytewise(from, end);
}

ExpandResult CopyExpandingLineEnds(const char* from, const char* end, char* out) {
    return CopyExpandingBytewise(from, end, out);
}

#endif

}  // namespace nuvo
