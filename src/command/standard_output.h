// Standard output as the help screen writes it: through a 128-byte buffer.
#pragma once

namespace nuvo {

// Hands over every byte still buffered; a refused write is recorded in IoResult.
void HandOverOutput();

}  // namespace nuvo
