// The number of arguments after the program name, counted the way the
// programs reach them: by index, up to the first that is not there.
#pragma once

#include <cstddef>

#include "command/command_line.h"

namespace nuvo {

inline std::size_t ArgumentCount(const char* commandLine) {
    std::size_t count = 0;
    while (!ArgumentAt(commandLine, {}, count + 1).empty()) {
        ++count;
    }
    return count;
}

}  // namespace nuvo
