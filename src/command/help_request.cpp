/*
 * Looks through the arguments after the program name for a help request or for a given switch.
 * Both searches walk the line with NextArgument and stop at the first match or at an empty text.
 * GetHelpRequest hands each argument to Classify, while FindSwitch compares just the first two
 * bytes.
 */
#include "command/help_request.h"

#include <string>

#include "command/command_line.h"
#include "command/text_api.h"

namespace nuvo {

namespace {

bool IsOneOf(std::string_view text, std::string_view a, std::string_view b, std::string_view c) {
    return text == a || text == b || text == c;
}

HelpRequest Classify(std::string_view a) {
    // substr shortens itself for a short argument, so "/?" stays two bytes, fails here and is
    // caught by the next test.
    if (IsOneOf(a.substr(0, 3), "/??", "-??", "+??")) {
        return kDetailedPrefix;
    }
    if (IsOneOf(a, "/?", "-?", "+?")) {
        return kShortSwitch;
    }
    const std::string lower = LowerCaseBytes(a);
    if (IsOneOf(lower, "/help", "-help", "+help")) {
        return kHelpSwitch;
    }
    if (a.substr(0, 2) == "??") {
        return kDetailedWord;
    }
    if (a == "?") {
        return kShortWord;
    }
    if (lower == "help") {
        return kHelpWord;
    }
    return kNoHelp;
}

}  // namespace

// One pass over the line gives what asking ArgumentAt for 1, 2, ... would.
HelpRequest GetHelpRequest(const char* commandLine) {
    // The inner call consumes the program name; the outer one reads argument 1.
    SplitArgument a = NextArgument(NextArgument(commandLine).rest);
    if (a.text.empty()) {
        return kNoArguments;
    }
    for (; !a.text.empty(); a = NextArgument(a.rest)) {
        if (const HelpRequest request = Classify(a.text); request != kNoHelp) {
            return request;
        }
    }
    return kNoHelp;
}

std::size_t FindSwitch(const char* commandLine, std::string_view letter) {
    std::string switches[] = {"/", "-", "+"};
    for (std::string& s : switches) {
        s.append(letter);
    }
    std::size_t position = 1;
    for (SplitArgument a = NextArgument(NextArgument(commandLine).rest); !a.text.empty();
         a = NextArgument(a.rest), ++position) {
        // With letter H, "/Head" is cut to "/H" and matches, while a lone "/" stays one byte and
        // does not.
        const std::string_view start = std::string_view(a.text).substr(0, 2);
        for (const std::string& s : switches) {
            if (sys::SameIgnoringCase(start, s)) {
                return position;
            }
        }
    }
    return 0;
}

}  // namespace nuvo
