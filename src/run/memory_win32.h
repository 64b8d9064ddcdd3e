// What an allocation of the program's own memory throws when none is left.
#pragma once

#include <new>

#include "base/failure.h"

namespace nuvo {

// A std::bad_alloc, as code that allocates may expect, that carries the
// failure the top of the driver reports: exhausted memory at the place of the
// allocating code.
class OutOfMemory : public std::bad_alloc {
public:
    explicit OutOfMemory(const void* place) : failure_(OutOfMemoryFailure(place)) {}
    const char* what() const noexcept override;
    // Defined beside the replaced operator new, so that a program that
    // catches this takes that operator new too, and not the runtime's.
    const Failure& GetFailure() const;

private:
    Failure failure_;
};

}  // namespace nuvo
