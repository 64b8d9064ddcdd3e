/*
 * Splits a raw command line into arguments by walking it one character at a time. NextArgument
 * returns an argument's text with the place to resume, so callers chain the calls and take an
 * empty text as the end of the line. ArgumentAt begins such a chain by discarding the program
 * name.
 */
#include "command/command_line.h"

#include "command/text_api.h"

namespace nuvo {

namespace {

bool IsSeparator(char byte) { return byte != '\0' && static_cast<unsigned char>(byte) <= 0x20; }

bool IsArgumentByte(char byte) { return static_cast<unsigned char>(byte) > 0x20; }

// Appends the character at p and returns the one after it.
const char* TakeCharacter(std::string& text, const char* p) {
    const char* next = sys::NextChar(p);
    text.append(p, static_cast<std::size_t>(next - p));
    return next;
}

const char* SkipProgramName(const char* commandLine) { return NextArgument(commandLine).rest; }

}  // namespace

SplitArgument NextArgument(const char* p) {
    for (;;) {
        while (IsSeparator(*p)) {
            p = sys::NextChar(p);
        }
        // p[1] is looked at only when p[0] is a quote, so this test cannot read past the NUL.
        if (p[0] != '"' || p[1] != '"') {
            break;
        }
        p += 2;
    }
    std::string text;
    while (IsArgumentByte(*p)) {
        if (*p != '"') {
            p = TakeCharacter(text, p);
            continue;
        }
        ++p;
        // A closing quote does not end the argument: a"b c"d yields ab cd. With no closing quote,
        // the quoted part runs to the NUL.
        while (*p != '\0' && *p != '"') {
            p = TakeCharacter(text, p);
        }
        if (*p == '"') {
            ++p;
        }
    }
    return {std::move(text), p};
}

std::string ArgumentAt(const char* commandLine, std::string_view argument0, std::size_t index) {
    if (index == 0) {
        return std::string(argument0);
    }
    SplitArgument a{{}, SkipProgramName(commandLine)};
    for (std::size_t i = 0; i < index; ++i) {
        a = NextArgument(a.rest);
        if (a.text.empty()) {
            break;
        }
    }
    return std::move(a.text);
}

std::string LowerCaseBytes(std::string_view text) {
    std::string lower(text);
    if (!lower.empty()) {
        sys::LowerCaseBuffer(lower.data(), lower.size());
    }
    return lower;
}

}  // namespace nuvo
