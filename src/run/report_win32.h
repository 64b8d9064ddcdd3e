// The three-line report of a failure on standard error.
#pragma once

#include "base/failure.h"

namespace nuvo {

// Loads the report's template and the text of exhausted memory, so that
// reporting exhausted memory later needs no memory of its own.
void LoadReportTexts();

// Writes the report of failure: on a console decoded from the ANSI code page
// it was built in and written as UTF-16, elsewhere in the OEM code page. A
// missing or refusing standard error loses it, which changes nothing else.
void WriteReport(const Failure& failure);

}  // namespace nuvo
