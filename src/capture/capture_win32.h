// Input capture over the program's standard input, into the program's globals.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

// Reads standard input whole and raw into bytes when its first bytes (up to
// peek of them) make startsAsFile true: a file piped in, such as a picture,
// that the line rules would cut at its first Ctrl+Z. Otherwise, and always
// for a console, gives false, with bytes holding what was read to decide.
// Either way the bytes are what CaptureInputAfter takes should they go
// through the line rules after all.
bool ReadInputAsFile(std::string& bytes, std::size_t peek,
                     const std::function<bool(std::string_view start)>& startsAsFile);

// CaptureInput over bytes already read from standard input, then over the
// rest of it: the line rules see the input as if nothing had been read.
void CaptureInputAfter(std::string_view bytes);

// Gives every piece of CopyText back; the step that ends nuvo's run, also
// before a failure report, when the text may hold most of the address space.
void DiscardCopyText();

}  // namespace nuvo
