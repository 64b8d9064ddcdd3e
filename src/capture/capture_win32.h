// Input capture over the program's standard input, into the program's globals.
#pragma once

#include "capture/capture.h"
#include "text/text_pieces.h"

namespace nuvo {

// Set by the driver from the switches; head mode wins when both are set.
extern bool HeadOnly;
extern bool TailOnly;
// The text that capture builds and placement hands to the clipboard.
extern TextPieces CopyText;

// CaptureInput over standard input, opened at its first read, with HeadOnly,
// TailOnly and CopyText. A Ctrl+C cuts a console read short only once the
// driver has set up the copy guard (GuardCopy).
void CaptureInput();

// Gives every piece of CopyText back; the step that ends nuvo's run, also
// before a failure report, when the text may hold most of the address space.
void DiscardCopyText();

}  // namespace nuvo
