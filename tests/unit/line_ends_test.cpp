/*
 * Checks that LfLineEnds turns each CR LF into LF and leaves lone CRs and LFs as they are, however
 * the text is divided between calls. Each row is cut at every pair of places into three pieces,
 * which go through one converter in order and are closed by Finish. The same rows run again as
 * 16-bit units, to cover both character types.
 */
#include <gtest/gtest.h>

#include <string>

#include "output/line_ends.h"

namespace nuvo {
namespace {

struct LineEndCase {
    const char* name;
    std::string text;
    std::string lf;
};

const LineEndCase kLineEnds[] = {
    {"cr_lf_becomes_lf", "a\r\nb\r\n", "a\nb\n"},
    {"only_line_ends", "\r\n\r\n", "\n\n"},
    {"lone_cr_stays", "a\rb", "a\rb"},
    {"cr_at_the_end_stays", "a\r", "a\r"},
    {"lone_cr_before_cr_lf", "\r\r\n", "\r\n"},
    {"lf_alone_stays", "a\nb", "a\nb"},
    {"lf_cr_stays", "\n\r", "\n\r"},
    {"empty", "", ""},
    // The second byte of a double-byte character is never a CR or LF.
    {"shift_jis_before_the_line_end", "\x95\x5c\r\n\x93\xFA", "\x95\x5c\n\x93\xFA"},
};

// text cut at first and second into three pieces (any of them empty).
template <class Char>
std::basic_string<Char> Converted(const std::basic_string<Char>& text, std::size_t first,
                                  std::size_t second) {
    LfLineEnds<Char> lineEnds;
    std::basic_string<Char> out;
    const std::basic_string_view<Char> all(text);
    // A CR at the end of a piece can only be settled by what comes next, so one converter must see
    // the pieces in order. For "a\r" it is Finish that tells it no LF follows.
    lineEnds.Append(out, all.substr(0, first));
    lineEnds.Append(out, all.substr(first, second - first));
    lineEnds.Append(out, all.substr(second));
    lineEnds.Finish(out);
    return out;
}

std::u16string Widened(const std::string& bytes) {
    std::u16string units;
    for (const char byte : bytes) {
        // By way of unsigned char, since a signed char would turn 0x95 into 0xFF95 and not 0x0095.
        units += static_cast<char16_t>(static_cast<unsigned char>(byte));
    }
    return units;
}

TEST(LfLineEnds, MakesEveryCrLfAnLfWhereverThePiecesAreCut) {
    for (const LineEndCase& c : kLineEnds) {
        const std::u16string units = Widened(c.text);
        for (std::size_t first = 0; first <= c.text.size(); ++first) {
            for (std::size_t second = first; second <= c.text.size(); ++second) {
                EXPECT_EQ(Converted(c.text, first, second), c.lf)
                    << c.name << " cut at " << first << " and " << second;
                EXPECT_EQ(Converted(units, first, second), Widened(c.lf))
                    << c.name << " in UTF-16, cut at " << first << " and " << second;
            }
        }
    }
}

}  // namespace
}  // namespace nuvo
