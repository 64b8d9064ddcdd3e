// The system's text rules for the native tests: those of a Japanese Windows.
#include "command/text_api.h"
#include "command_cp932.h"

namespace nuvo::sys {

const char* NextChar(const char* position) { return cp932::CharNext(position); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return cp932::SameIgnoringCase(a, b);
}

void LowerCaseBuffer(char* bytes, std::size_t size) { cp932::LowerCaseBuffer(bytes, size); }

}  // namespace nuvo::sys
