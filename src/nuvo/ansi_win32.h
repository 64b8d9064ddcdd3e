// The system's answers to the byte rules of src/nuvo/ansi.h.
#pragma once

#include "nuvo/ansi.h"

namespace nuvo {

// Lead bytes of the ANSI code page of the thread's locale, asked once.
const LeadBytes& SystemLeadBytes();

}  // namespace nuvo
