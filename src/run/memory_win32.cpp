#include "run/memory_win32.h"

#include <cstdlib>

namespace nuvo {

const char* OutOfMemory::what() const noexcept { return "EOutOfMemory"; }

const Failure& OutOfMemory::GetFailure() const { return failure_; }

}  // namespace nuvo

// Every allocation of the program's own memory that fails takes the failure
// path as exhausted memory, with the place of the allocating code.
void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw nuvo::OutOfMemory(NUVO_HERE);
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
