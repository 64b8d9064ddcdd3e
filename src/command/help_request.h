// Help requests and the one-letter switches on the command line.
#pragma once

#include <cstddef>
#include <string_view>

namespace nuvo {

// 9 no arguments, 0 no help request, 1, 2, 6, 7 short screen, 3, 8 detailed screen.
using HelpRequest = int;
inline constexpr HelpRequest kNoHelp = 0;
inline constexpr HelpRequest kNoArguments = 9;

HelpRequest GetHelpRequest();

// The 1-based position of the first argument that starts with "/", "-" or "+"
// and the letter, in any case; 0 when none does.
std::size_t FindSwitch(std::string_view letter);

}  // namespace nuvo
