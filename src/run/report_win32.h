// The three-line report of a failure on standard error.
#pragma once

#include "base/failure.h"

namespace nuvo {

// Writes the report of failure, Shift_JIS bytes under every system locale:
// on a console decoded from code page 932 and written as UTF-16 (the module's
// name as the system gives it), elsewhere (or where the system lacks code
// page 932) the bytes as they are. Its texts
// are bytes of the program, so reporting exhausted memory needs no memory of
// its own. A missing or refusing standard error loses it, which changes
// nothing else.
void WriteReport(const Failure& failure);

}  // namespace nuvo
