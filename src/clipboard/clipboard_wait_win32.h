// Reading the clipboard without waiting for ever on its owner.
#pragma once

#include <functional>
#include <string_view>

#include "clipboard/clipboard.h"

namespace nuvo {

// Read as ReadClipboardText and ReadClipboardFiles do, on a thread of its
// own, since the system's request for data that its owner renders late
// (GetClipboardData) cannot be cut short: when the system has not answered
// within milliseconds, they raise the failure for a text that was not
// delivered, and that thread neither uses what it reads nor touches anything
// again; the process's end releases the clipboard it holds open. What is read
// is used and failures raised as the unbounded reads would, on that thread.
bool ReadClipboardTextWithin(unsigned format, const std::function<void(std::string_view text)>& use,
                             const ReadOptions& options, unsigned milliseconds);
bool ReadClipboardFilesWithin(const std::function<void(const FileList& list)>& use,
                              const ReadOptions& options, unsigned milliseconds);

}  // namespace nuvo
