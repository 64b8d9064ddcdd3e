// The scans at the heart of the line reader: where the next byte that the
// line rules care about stands, and whole mode's copy. Done here rather than
// with memchr, because the reader looks for three bytes at once and the
// memchr of some C runtimes (Wine's msvcrt among them) goes byte by byte.
#pragma once

namespace nuvo {

struct ExpandResult {
    const char* stop;  // the CR or Ctrl+Z that stopped the copy, or the end
    char* out;         // the end of what was written
};

inline bool IsLineByte(char byte) { return byte == '\n' || byte == '\r' || byte == '\x1A'; }

inline const char* FindLineByteBytewise(const char* from, const char* end) {
    while (from != end && !IsLineByte(*from)) {
        ++from;
    }
    return from;
}

inline ExpandResult CopyExpandingBytewise(const char* from, const char* end, char* out) {
    for (; from != end; ++from) {
        if (*from == '\n') {
            *out++ = '\r';
            *out++ = '\n';
        } else if (*from == '\r' || *from == '\x1A') {
            break;
        } else {
            *out++ = *from;
        }
    }
    return {from, out};
}

// Whole mode's inner loop: copies [from, end) to out with every LF written as
// CR LF, up to the first CR or Ctrl+Z. It works sixteen bytes at a time and
// may read up to 16 bytes past end and write up to 32 bytes past what it
// reports: out must have room for 2 * (end - from) + 32 bytes.
ExpandResult CopyExpandingLineEnds(const char* from, const char* end, char* out);

}  // namespace nuvo

#ifdef __SSE2__

// Inline into the reader's loops, however large: a call per line costs more
// than the scan of a short line.
#define NUVO_SSE2 __attribute__((always_inline))
#include "capture/line_scan_sse2.h"

namespace nuvo {

// The first LF, CR or Ctrl+Z in [from, end), or end.
__attribute__((always_inline)) inline const char* FindLineByte(const char* from, const char* end) {
    return FindLineByteSse2(from, end);
}

}  // namespace nuvo

#else

namespace nuvo {

// The same as FindLineByte, past the first bytes, behind a call that picks
// the SSE2 form where the processor has it.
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

}  // namespace nuvo

#endif
