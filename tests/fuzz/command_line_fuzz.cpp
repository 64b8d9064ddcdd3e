// The command-line splitter and the help-request and switch rules over any
// byte string, with code page 932 text rules: nothing is read past the
// terminating NUL, no argument keeps a quote, and the count, ArgumentAt and
// the rules built on them agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "argument_count.h"
#include "command/command_line.h"
#include "command/help_request.h"
#include "command_cp932.h"

namespace {

void Expect(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool StartsWithSwitch(const std::string& argument, char letter) {
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-' && argument[0] != '+')) {
        return false;
    }
    return (argument[1] | 0x20) == (letter | 0x20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the bytes and their NUL: a read past it is out of bounds.
    std::unique_ptr<char[]> line(new char[size + 1]);
    std::memcpy(line.get(), data, size);
    line[size] = '\0';
    const std::size_t length = std::strlen(line.get());

    std::vector<std::string> arguments;
    const char* position = nuvo::NextArgument(line.get()).rest;  // the program name
    for (;;) {
        const nuvo::SplitArgument next = nuvo::NextArgument(position);
        Expect(next.rest >= position && next.rest <= line.get() + length);
        if (next.text.empty()) {
            break;
        }
        arguments.push_back(next.text);
        position = next.rest;
    }

    std::size_t total = 0;
    for (const std::string& argument : arguments) {
        total += argument.size();
        // A quote byte survives only as the second byte of a double-byte character.
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] == '"') {
                Expect(i > 0 && nuvo::cp932::IsLeadByte(argument[i - 1]));
            }
        }
    }
    Expect(total <= length);

    const std::size_t count = nuvo::ArgumentCount(line.get());
    Expect(count == arguments.size());
    for (std::size_t i = 1; i <= count + 1; ++i) {
        Expect(nuvo::ArgumentAt(line.get(), "C:\\nuvo.exe", i) ==
               (i <= count ? arguments[i - 1] : std::string()));
    }

    const nuvo::HelpRequest request = nuvo::GetHelpRequest(line.get());
    Expect(request == 0 || request == 1 || request == 2 || request == 3 || request == 6 ||
           request == 7 || request == 8 || request == 9);
    Expect((request == 9) == (count == 0));

    for (char letter : {'H', 'T'}) {
        const std::size_t found = nuvo::FindSwitch(line.get(), std::string_view(&letter, 1));
        Expect(found <= count);
        for (std::size_t i = 0; i < count; ++i) {
            const bool isSwitch = StartsWithSwitch(arguments[i], letter);
            if (i + 1 < found || found == 0) {
                Expect(!isSwitch);
            } else if (i + 1 == found) {
                Expect(isSwitch);
            }
        }
    }
    return 0;
}
