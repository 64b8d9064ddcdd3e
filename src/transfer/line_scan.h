// The scan at the heart of the line reader: where the next byte that the line
// rules care about stands. Done here rather than with memchr, because the
// reader looks for three bytes at once and the memchr of some C runtimes
// (Wine's msvcrt among them) goes byte by byte.
#pragma once

namespace nuvo {

// The first LF, CR or Ctrl+Z in [from, end), or end.
const char* FindLineByte(const char* from, const char* end);

}  // namespace nuvo
