// Reading the clipboard's text without waiting for ever on its owner.
#pragma once

#include <functional>
#include <string_view>

#include "transfer/clipboard.h"

namespace nuvo {

// Reads as ReadClipboardText does, on a thread of its own, since the system's
// request for a text that its owner renders late (GetClipboardData) cannot be
// cut short: when the system has not answered within milliseconds, raises the
// failure for a text that was not delivered, and that thread neither uses
// the text nor touches anything again; the process's end releases the
// clipboard it holds open. The text is used and failures raised as
// ReadClipboardText would, on that thread.
void ReadClipboardTextWithin(unsigned format, const std::function<void(std::string_view text)>& use,
                             ReadOptions options, unsigned milliseconds);

}  // namespace nuvo
