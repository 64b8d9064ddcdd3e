// The program's standard output.
#pragma once

#include "command/standard_output.h"

namespace nuvo {

// Opened at its first write.
OutputBuffer& StandardOutput();

// Hands over every byte still buffered; a refused write is recorded in IoResult.
void HandOverOutput();

}  // namespace nuvo
