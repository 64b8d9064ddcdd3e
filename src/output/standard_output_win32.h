// The program's standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "output/standard_output.h"

namespace nuvo {

// Opened at its first write.
OutputBuffer& StandardOutput();

// Hands over every byte still buffered; a refused write is kept as standard
// output's error.
void HandOverOutput();

// Whether standard output is a console (GetConsoleMode succeeds on it).
bool StandardOutputIsConsole();
// Writes text to the console of standard output as UTF-16; 0, or the
// system's error number of a refused write.
std::uint32_t WriteStandardOutputText(std::u16string_view text);

}  // namespace nuvo
