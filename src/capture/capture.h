// Input capture: builds CopyText from standard input in whole, head or tail mode.
#pragma once

#include "capture/input_reader.h"
#include "text/text_pieces.h"

namespace nuvo {

// Head mode keeps the first line and tail mode the last, both without a line
// end; whole mode keeps every line with CR LF after each. Head mode wins when
// both flags are set. A failed read raises the input/output failure.
void CaptureInput(InputReader& reader, bool headOnly, bool tailOnly, TextPieces& text);

}  // namespace nuvo
