// Offering a failure to the system before it is reported, so that a debugger
// attached to the process gets it instead.
#pragma once

#include "base/failure.h"

namespace nuvo {

// Whether the system lets the program report failure; it declines when a
// debugger is attached.
bool OfferToSystem(const Failure& failure);

// Hands a declined failure to the debugger as an exception of the program's
// own code, with the system's filter back in place; ends the process with
// status 1 should the debugger let it go on.
[[noreturn]] void Decline(const Failure& failure);

// Whether an offer is under way: the fault filter answers it.
bool OfferingFailure();

}  // namespace nuvo
