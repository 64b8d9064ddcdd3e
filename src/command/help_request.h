// Help requests and the one-letter switches on the command line.
#pragma once

#include <cstddef>
#include <string_view>

namespace nuvo {

// 9 no arguments, 0 no help request, 1, 2, 6, 7 short screen, 3, 8 detailed screen.
using HelpRequest = int;
inline constexpr HelpRequest kNoArguments = 9;
inline constexpr HelpRequest kNoHelp = 0;
inline constexpr HelpRequest kDetailedPrefix = 3;  // "/??", "-??", "+??" and anything after
inline constexpr HelpRequest kShortSwitch = 2;     // "/?", "-?", "+?"
inline constexpr HelpRequest kHelpSwitch = 1;      // "/help", "-help", "+help", any case
inline constexpr HelpRequest kDetailedWord = 8;    // "??" and anything after
inline constexpr HelpRequest kShortWord = 7;       // "?"
inline constexpr HelpRequest kHelpWord = 6;        // "help", any case

// The code of the first argument, from the left, that is a help request of
// any kind; 0 when none is, 9 when there are no arguments. Within one
// argument the tests run in the order 3, 2, 1, 8, 7, 6.
HelpRequest GetHelpRequest(const char* commandLine);

// The 1-based position of the first argument whose first two bytes are "/",
// "-" or "+" and the letter, in any case; 0 when none does. Whatever follows
// the letter does not matter ("/Head" is the switch H).
std::size_t FindSwitch(const char* commandLine, std::string_view letter);

// Whether the request asks for the detailed screen rather than the short one.
inline bool IsDetailed(HelpRequest request) {
    return request == kDetailedPrefix || request == kDetailedWord;
}

}  // namespace nuvo
