/*
 * Checks how a raw command line is split into arguments and how Shift_JIS bytes are put in lower
 * case. Each table row runs as a test of its own: its raw line goes through ArgumentCount, then
 * through ArgumentAt for the row's indexes, one past them and zero. A separate test chains
 * NextArgument by hand, feeding the rest of one call into the next. Several rows turn on
 * double-byte characters whose second byte looks like a backslash, quote, space or letter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "argument_count.h"
#include "command/command_line.h"

namespace nuvo {
namespace {

struct SplitCase {
    const char* name;
    std::string raw;  // the whole raw command line, program name first
    // Expected without quotes or program name. No entry may be empty, since ArgumentCount stops at
    // the first empty argument. For "" /? the list is empty: the pair gives no name, so /? is
    // taken as the program name.
    std::vector<std::string> arguments;
};

// The row's name and its raw line as escaped bytes, so that a test's name
// reads as words rather than as the bytes of the row.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name << " " << testing::PrintToString(c.raw);
}

// Shift_JIS: 表示 is 95 5C 8E A6 (its first second byte is "\"), and 81 22 is a
// lead byte whose second byte is a double quote.
const SplitCase kSplitCases[] = {
    {"NoArguments", "nuvo", {}},
    {"TrailingSpace", "nuvo   ", {}},
    {"OnlyEmptyQuotedPair", "nuvo \"\"", {}},
    {"SeveralEmptyQuotedPairs", "nuvo \"\" \"\"\"\"", {}},
    {"TwoWords", "nuvo a bc", {"a", "bc"}},
    {"TabSeparates", "nuvo a\tb", {"a", "b"}},
    {"ControlBytesSeparate",
     "nuvo\x01"
     "a\x1F"
     "b\x7F",
     {"a", "b\x7F"}},
    {"HighBytesAreNoWhiteSpace", "nuvo \xA0\xFF", {"\xA0\xFF"}},
    {"QuotedPartGoesOnAfterQuote", "nuvo \"a b\"c", {"a bc"}},
    {"EmptyPairInsideArgument", "nuvo a\"\"b", {"ab"}},
    {"EmptyPairStartsArgument", "nuvo \"\"abc", {"abc"}},
    {"QuotedSpace", "nuvo \" \"", {" "}},
    {"QuotedTabAndControl", "nuvo \"\t\x01\"", {"\t\x01"}},
    {"UnclosedQuote", "nuvo \"a b", {"a b"}},
    {"LoneQuoteAtEnd", "nuvo a \"", {"a"}},
    {"QuotesAroundSwitch", "nuvo \"/?\"", {"/?"}},
    {"BackslashIsOrdinary", "nuvo a\\\"b c\" d\\", {"a\\b c", "d\\"}},
    {"QuotedProgramNameWithSpaces", "\"C:\\Program Files\\nuvo.exe\" /H x", {"/H", "x"}},
    {"ProgramNameGoesOnAfterQuote", "C:\\a\"b c\"d.exe z", {"z"}},
    {"EmptyPairBeforeProgramName", "\"\" /?", {}},
    {"SecondByteBackslash", "nuvo \x95\\\x8E\xA6.exe x", {"\x95\\\x8E\xA6.exe", "x"}},
    {"SecondByteQuoteIsNoQuote", "nuvo \x81\"a b", {"\x81\"a", "b"}},
    {"SecondByteQuoteInsideQuotes", "nuvo \"\x81\" b\" c", {"\x81\" b", "c"}},
    {"SecondByteSpaceIsNoSpace", "nuvo \x81 a", {"\x81 a"}},
    {"LeadByteAtEnd", "nuvo a \x81", {"a", "\x81"}},
    {"FullWidthSlash", "nuvo \x81^?", {"\x81^?"}},
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, CountsAndTakesArguments) {
    const SplitCase& c = GetParam();
    const char* raw = c.raw.c_str();
    ASSERT_EQ(ArgumentCount(raw), c.arguments.size());
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
        EXPECT_EQ(ArgumentAt(raw, "C:\\nuvo.exe", i + 1), c.arguments[i]) << "argument " << i + 1;
    }
    // One past the last must be empty, the end mark ArgumentCount counts up to.
    EXPECT_EQ(ArgumentAt(raw, "C:\\nuvo.exe", c.arguments.size() + 1), "");
    // Index 0 gives the path passed in, whatever name the raw line starts with.
    EXPECT_EQ(ArgumentAt(raw, "C:\\nuvo.exe", 0), "C:\\nuvo.exe");
}

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(CommandLine, Split, testing::ValuesIn(kSplitCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(NextArgument, SkipsAQuotedProgramNameWhole) {
    const char* raw = "\"C:\\My Tools\\nuvo.exe\"  /T";
    const SplitArgument name = NextArgument(raw);
    EXPECT_EQ(name.text, "C:\\My Tools\\nuvo.exe");
    EXPECT_STREQ(name.rest, "  /T");
    // The inner call takes /T; the outer one starts at the end and must stay on the terminating
    // zero.
    const SplitArgument last = NextArgument(NextArgument(name.rest).rest);
    EXPECT_EQ(last.text, "");
    EXPECT_EQ(*last.rest, '\0');
}

TEST(LowerCaseBytes, LowersSingleByteLettersOnly) {
    // Full-width capitals change as pairs: 84 40 rises by 30 to 84 70, but 84 60 by 31 to 84 91,
    // as the small letters skip 84 7F.
    const struct {
        std::string text, lower;
    } cases[] = {
        {"", ""},
        {"HeLP", "help"},
        {"/HELP-+?", "/help-+?"},
        {"NUVO.EXE", "nuvo.exe"},
        {"\x83"
         "A\x83"
         "B",
         "\x83"
         "A\x83"
         "B"},  // アイ: second bytes that look like letters
        {"\x95\\\x8E\xA6.EXE", "\x95\\\x8E\xA6.exe"},
        {"\x82\x60\x83\x9F\x84\x40\x84\x60", "\x82\x81\x83\xBF\x84\x70\x84\x91"},  // ＡΑАЯ
        {std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LowerCaseBytes(c.text), c.lower) << c.text;
    }
}

}  // namespace
}  // namespace nuvo
