/*
 * Checks where a text may be cut into pieces without splitting a character, in UTF-16, in a
 * double-byte code page and in UTF-8, and how UTF-16 is turned into UTF-8. The tests loop over
 * tables and name the row in a failure, and a failed row does not stop the rows after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/wide_text.h"

namespace nuvo {
namespace {

// Both numbers count UTF-16 units, so a character beyond U+FFFF counts as two.
struct PieceCase {
    const char* name;
    std::u16string text;
    std::size_t largest;
    std::size_t length;
};

// U+1F600 is D83D DE00. After "abc" a cut at 4 would fall between the two, so the piece ends at 3.
// A high surrogate with no low one behind it has nothing to wait for and is cut at the limit.
const PieceCase kPieces[] = {
    {"shorter_than_a_piece", u"abc", 4, 3},
    {"cut_between_plain_units", u"abcdef", 4, 4},
    {"pair_across_the_cut_waits", u"abc\U0001F600", 4, 3},
    {"pair_inside_the_piece", u"a\U0001F600b", 3, 3},
    {"pair_right_after_the_cut", u"abcd\U0001F600", 4, 4},
    {"lone_high_at_the_cut_is_cut", u"abc\xD800x", 4, 4},
    {"high_then_high_is_cut", u"abc\xD800\xD801", 4, 4},
};

TEST(WidePieceLength, NeverEndsInsideASurrogatePair) {
    for (const PieceCase& c : kPieces) {
        EXPECT_EQ(WidePieceLength(c.text, c.largest), c.length) << c.name;
    }
}

struct WholeCase {
    const char* name;
    std::string bytes;
    std::size_t length;
};

// Bytes must be paired from the start: in 93 93 the second is a trail byte and the text is whole,
// but in 93 93 93 the third begins a new character and waits. The last byte alone cannot tell
// these apart.
const WholeCase kWholes[] = {
    {"ascii", "ab", 2},
    {"empty", "", 0},
    {"whole_double_byte", "a\x93\xFA", 3},
    {"lead_waits", "a\x93", 1},
    {"lead_after_whole_pair_waits", "\x93\xFA\x93", 2},
    {"trail_that_is_a_lead_byte", "\x93\x93", 2},
    {"three_lead_bytes", "\x93\x93\x93", 2},
    {"katakana_is_single", "\xB1", 1},
};

TEST(WholeCharacterLength, KeepsBackALeadByteThatWaitsForItsSecond) {
    const LeadBytes lead = ShiftJisLeadBytes();
    for (const WholeCase& c : kWholes) {
        EXPECT_EQ(WholeCharacterLength(c.bytes, lead), c.length) << c.name;
    }
}

struct Utf8Case {
    const char* name;
    std::u16string text;
    std::string utf8;
};

// Texts with a zero byte are given their length, as the literal would otherwise end there. A
// surrogate without its partner becomes EF BF BD and takes nothing with it: in D83D D83D DE00 the
// first is replaced and the other two still form U+1F600.
const Utf8Case kUtf8[] = {
    {"ascii_and_nul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    {"two_bytes", u"caf\u00E9", "caf\xC3\xA9"},
    {"three_bytes", u"\u6771\uD55C", "\xE6\x9D\xB1\xED\x95\x9C"},
    {"surrogate_pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"highest", u"\U0010FFFF\uFFFF", "\xF4\x8F\xBF\xBF\xEF\xBF\xBF"},
    // Each side of every change of length.
    {"one_and_two_bytes_meet", u"\u007F\u0080", "\x7F\xC2\x80"},
    {"two_and_three_bytes_meet", u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
    {"three_and_four_bytes_meet", u"\uFFFF\U00010000", "\xEF\xBF\xBF\xF0\x90\x80\x80"},
    {"lone_high_then_text",
     u"\xD83D"
     u"a",
     "\xEF\xBF\xBD"
     "a"},
    {"lone_high_at_the_end", u"a\xD83D", "a\xEF\xBF\xBD"},
    {"lone_low",
     u"\xDE00"
     u"a",
     "\xEF\xBF\xBD"
     "a"},
    {"low_before_high", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"high_high_low", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
};

TEST(AppendUtf8, EncodesEveryUnitAndReplacesIllFormedOnes) {
    for (const Utf8Case& c : kUtf8) {
        // The text already in the string must stay in front of what is added.
        std::string out = ">";
        AppendUtf8(out, c.text);
        EXPECT_EQ(out, ">" + c.utf8) << c.name;
    }
}

// A piece of UTF-8 never ends inside a sequence: cut there, a console would
// show two U+FFFD for one character. Bytes that are no sequence cut anywhere.
TEST(WholeUtf8Length, NeverEndsInsideASequence) {
    // In "abc" and E6 9D B1 a limit of 5 would leave two bytes of three, so the cut moves back to
    // 3. Where stepping back finds no sequence that spans the limit, the limit itself stands.
    const struct {
        const char* name;
        std::string_view text;
        std::size_t limit;
        std::size_t length;
    } table[] = {
        {"shorter_than_the_limit", "ab", 8, 2},
        {"ascii", "abcdefgh", 4, 4},
        {"after_a_whole_sequence",
         "ab\xE6\x9D\xB1"
         "cd",
         5, 5},
        {"inside_three_bytes", "abc\xE6\x9D\xB1", 5, 3},
        {"after_its_lead", "abcd\xE6\x9D\xB1", 5, 4},
        {"inside_four_bytes", "a\xF0\x9F\x98\x80", 4, 1},
        {"four_bytes_whole", "\xF0\x9F\x98\x80z", 4, 4},
        {"stray_continuation_bytes", "\x80\x80\x80\x80\x80", 4, 4},
        {"lead_byte_of_a_cut_sequence", "ab\xE6z\x9Dyz", 4, 4},
    };
    for (const auto& row : table) {
        EXPECT_EQ(WholeUtf8Length(row.text, row.limit), row.length) << row.name;
    }
}

}  // namespace
}  // namespace nuvo
