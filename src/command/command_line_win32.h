// The running program's own command line: the raw line that GetCommandLineA
// gives, and the path of its executable file as argument 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "command/command_line.h"
#include "command/help_request.h"

namespace nuvo {

std::string ArgumentAt(std::size_t index);
// Argument 0 in UTF-16: the path of the program's own module, with every
// character the ANSI form may have lost.
std::u16string UnicodeArgument0();

HelpRequest GetHelpRequest();
std::size_t FindSwitch(std::string_view letter);

}  // namespace nuvo
