// Text written to a console as UTF-16, so that every character shows
// whatever the console's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuvo {

// Whether handle is a console screen buffer: GetConsoleMode succeeds on it.
bool IsConsole(void* handle);

// The most units one WriteConsoleW is given; consoles of older Windows
// refuse large writes.
inline constexpr std::size_t kLargestConsoleWrite = 16384;

// Writes text to the console in pieces that never split a surrogate pair;
// 0, or the system's error number of the refused write.
std::uint32_t WriteConsoleText(void* handle, std::u16string_view text);

// Decodes bytes from codePage (at most kLargestDecodedBytes of them, decoded
// on the stack, so that no memory is needed) and writes them as above.
inline constexpr std::size_t kLargestDecodedBytes = 2048;
inline constexpr std::uint32_t kNotDecoded = 0xFFFFFFFF;
// kNotDecoded, with nothing written, when the code page is missing from the
// system or bytes is too long; otherwise what WriteConsoleText gives.
std::uint32_t WriteConsoleBytes(void* handle, std::string_view bytes, unsigned codePage);

}  // namespace nuvo
