// The system's answers to the byte rules of base/ansi.h.
#pragma once

#include "base/ansi.h"

namespace nuvo {

// Lead bytes of the ANSI code page of the thread's locale, asked once.
const LeadBytes& SystemLeadBytes();

}  // namespace nuvo
