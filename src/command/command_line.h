// The command line split into arguments, the way the program reads it: white
// space and control bytes separate, double quotes group and are dropped, and
// there is no escape character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvo {

struct SplitArgument {
    std::string text;  // empty only at the end of the line
    const char* rest;  // where the next argument is looked for
};

// Reads one argument of the NUL-terminated raw command line from position.
// An empty quoted pair standing where an argument begins is skipped; a quoted
// part may hold white space; every step is one character of the ANSI code
// page, so the second byte of a double-byte character is never a quote or
// white space.
SplitArgument NextArgument(const char* position);

// Argument index of the raw command line: 0 is argument0 (the executable's
// path, never taken from the line), a number past the count gives "".
std::string ArgumentAt(const char* commandLine, std::string_view argument0, std::size_t index);

// A copy of text lower-cased by the system's rules; of the same length.
std::string LowerCaseBytes(std::string_view text);

}  // namespace nuvo
