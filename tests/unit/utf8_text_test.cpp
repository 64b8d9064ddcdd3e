#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/utf8_text.h"

namespace nuvo {
namespace {

using namespace std::string_literals;

struct FormCase {
    const char* name;
    std::string text;
    std::optional<std::u16string> form;  // none: CF_TEXT stands alone
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

const FormCase kForms[] = {
    {"ascii_has_none", "dir /b\r\n", std::nullopt},
    {"empty_has_none", "", std::nullopt},
    // 東京 and ｱｲ as Shift_JIS: lead bytes 81-9F and half-width kana are
    // continuation bytes in UTF-8.
    {"shift_jis_kanji", "\x93\x8C\x8B\x9E\r\n", std::nullopt},
    {"shift_jis_half_width_kana", "\xB1\xB2", std::nullopt},
    // 漢 (8A BF) and ア (83 41) in Shift_JIS: a lead byte of E0 and above
    // starts a UTF-8 sequence, which the next bytes then break.
    {"shift_jis_kanji_of_lead_e0", "\xE0\x40\x8A\xBF", std::nullopt},
    {"utf8_kana", "\xE3\x81\x82\xE3\x82\xA2", u"\u3042\u30A2"},
    {"utf8_kanji_after_ascii", "x \xE6\x9D\xB1\xE4\xBA\xAC\r\n", u"x \u6771\u4EAC\r\n"},
    {"utf8_two_byte_latin", "caf\xC3\xA9", u"caf\u00E9"},
    {"utf8_emoji_is_a_surrogate_pair", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
    {"utf8_hangul_and_largest_character", "\xEA\xB0\x80\xF4\x8F\xBF\xBF", u"\uAC00\U0010FFFF"},
    {"mark_is_left_out", "\xEF\xBB\xBF\xE6\x9D\xB1", u"\u6771"},
    {"mark_before_ascii_calls_for_a_form",
     "\xEF\xBB\xBF"
     "abc\r\n",
     u"abc\r\n"},
    {"mark_alone_gives_an_empty_form", "\xEF\xBB\xBF", u""},
    {"mark_later_is_a_character", "\xE6\x9D\xB1\xEF\xBB\xBF", u"\u6771\uFEFF"},
    {"line_ends_kept", "\xC3\xA9\r\n\xC3\xA9\r\xC3\xA9\n", u"\u00E9\r\n\u00E9\r\u00E9\n"},
    {"zero_bytes_kept", "\xC3\xA9\0a\0"s, u"\u00E9\0a\0"s},
    {"overlong_two_bytes", "\xC0\xAF", std::nullopt},
    {"overlong_two_bytes_c1", "\xC1\xBF", std::nullopt},
    {"overlong_three_bytes", "\xE0\x80\xAF", std::nullopt},
    {"overlong_four_bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
    {"encoded_high_surrogate", "\xED\xA0\x80", std::nullopt},
    {"encoded_low_surrogate", "\xED\xBF\xBF", std::nullopt},
    {"last_before_surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    {"above_10ffff", "\xF4\x90\x80\x80", std::nullopt},
    {"lead_f5", "\xF5\x80\x80\x80", std::nullopt},
    {"cut_off_at_the_end", "\xE6\x9D\xB1\xE6\x9D", std::nullopt},
    {"cut_off_lead_alone", "a\xE6", std::nullopt},
    {"stray_continuation", "\xC3\xA9\xA9", std::nullopt},
    {"lead_then_ascii",
     "\xE6\x9D"
     "a",
     std::nullopt},
    {"ill_formed_far_after_a_long_ascii_run", std::string(200, 'a') + "\xC3\xA9\xFF", std::nullopt},
};

class UnicodeForm : public testing::TestWithParam<FormCase> {};

TEST_P(UnicodeForm, IsTheStrictDecodingOfWellFormedUtf8Only) {
    const FormCase& c = GetParam();
    const std::size_t ascii = AsciiLength(c.text);
    for (const std::size_t known : {std::size_t{0}, ascii}) {
        const std::size_t length = UnicodeFormLength(c.text, known);
        if (!c.form) {
            EXPECT_EQ(length, kNoUnicodeForm) << "known ASCII " << known;
            continue;
        }
        ASSERT_EQ(length, c.form->size()) << "known ASCII " << known;
        // One unit more, which must be left alone.
        std::u16string out(length + 1, u'\xEEEE');
        WriteUnicodeForm(c.text, out.data());
        EXPECT_EQ(out.substr(0, length), *c.form);
        EXPECT_EQ(out[length], u'\xEEEE');
    }
}

// The one-pass decoders decide as the two passes do, wherever the row stands
// in a sixteen-byte block (after 0 to 33 ASCII bytes, and with ASCII after
// it), with room for the text's bytes or for the form alone; one unit less
// room than the form is no form, and nothing is written at room or beyond.
TEST_P(UnicodeForm, IsDecodedInOnePassAlike) {
    const FormCase& c = GetParam();
    const bool marked = c.text.starts_with("\xEF\xBB\xBF");
    for (const DecoderForm decoder :
         {DecoderForm::kWordwise, DecoderForm::kSse2, DecoderForm::kSsse3}) {
        if (!CanDecodeWith(decoder)) {
            continue;
        }
        const auto decode = [decoder](std::string_view text, char16_t* out, std::size_t room) {
            return DecodeUnicodeFormWith(decoder, text, out, room);
        };
        for (std::size_t lead = 0; lead < (marked ? 1U : 34U); ++lead) {
            for (const std::size_t trail : {std::size_t{0}, std::size_t{17}}) {
                const std::string text = std::string(lead, 'a') + c.text + std::string(trail, 'z');
                std::optional<std::u16string> form;
                if (c.form) {
                    form = std::u16string(lead, u'a') + *c.form + std::u16string(trail, u'z');
                }
                const std::string where = "form " + std::to_string(static_cast<int>(decoder)) +
                                          " lead " + std::to_string(lead) + " trail " +
                                          std::to_string(trail);
                std::vector<std::size_t> rooms = {text.size()};
                if (form) {
                    rooms.push_back(form->size());
                }
                for (const std::size_t room : rooms) {
                    std::u16string out(room + 1, u'\xEEEE');
                    const std::size_t length = decode(text, out.data(), room);
                    EXPECT_EQ(out[room], u'\xEEEE') << where;
                    if (!form) {
                        EXPECT_EQ(length, kNoUnicodeForm) << where;
                        continue;
                    }
                    ASSERT_EQ(length, form->size()) << where << " room " << room;
                    EXPECT_TRUE(out.substr(0, length) == *form) << where << " room " << room;
                }
                if (form && !form->empty()) {
                    std::u16string out(form->size(), u'\xEEEE');
                    EXPECT_EQ(decode(text, out.data(), form->size() - 1), kNoUnicodeForm) << where;
                    EXPECT_EQ(out.back(), u'\xEEEE') << where;
                }
            }
        }
    }
}

// Whether a block for the form is worth asking for: Shift_JIS fails at its
// first characters, UTF-8 does not, and the look goes no further than some
// dozens of characters.
TEST(BeginsAsUtf8, TellsShiftJisFromUtf8AtTheStart) {
    const std::string ascii(40, 'a');
    EXPECT_TRUE(BeginsAsUtf8(ascii + "\xE6\x9D\xB1\r\n", ascii.size()));
    EXPECT_TRUE(BeginsAsUtf8("\xEF\xBB\xBF" + ascii, 0));
    EXPECT_FALSE(BeginsAsUtf8(ascii + "\x93\x8C\x8B\x9E", ascii.size()));
    EXPECT_FALSE(BeginsAsUtf8(ascii + "\xE6\x9D", ascii.size()));
    std::string late;
    for (int i = 0; i < 100; ++i) {
        late += "\xC3\xA9";
    }
    EXPECT_TRUE(BeginsAsUtf8(late + "\xFF", 0));
}

INSTANTIATE_TEST_SUITE_P(Table, UnicodeForm, testing::ValuesIn(kForms),
                         [](const auto& row) { return std::string(row.param.name); });

// The vector scan meets the high byte at every place of a block and of its tail.
TEST(AsciiLength, FindsTheFirstHighByteWherever) {
    for (const std::size_t size : {0UL, 1UL, 15UL, 16UL, 17UL, 63UL, 64UL, 65UL, 200UL}) {
        const std::string ascii(size, 'a');
        EXPECT_EQ(AsciiLength(ascii), size);
        for (std::size_t at = 0; at < size; ++at) {
            std::string text = ascii;
            text[at] = '\x80';
            if (at + 1 < size) {
                text[at + 1] = '\xFF';
            }
            EXPECT_EQ(AsciiLength(text), at) << size << " " << at;
        }
    }
}

// The copy is whole wherever the first high byte stands: in the first part,
// at a part's edge, in a later part, or nowhere.
TEST(CopyMeasuringAscii, CopiesEverythingAndMeasuresTheAsciiRun) {
    constexpr std::size_t kPart = 16 * 1024;
    const std::size_t size = 3 * kPart + 7;
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{5}, kPart - 1, kPart, 2 * kPart + 3, size - 1, size}) {
        std::string text(size, 'a');
        for (std::size_t i = 0; i < size; ++i) {
            text[i] = static_cast<char>('a' + i % 26);
        }
        if (at < size) {
            text[at] = '\xE3';
            text.back() = '\x81';
        }
        std::string out(size, '\0');
        EXPECT_EQ(CopyMeasuringAscii(out.data(), text), at) << at;
        EXPECT_TRUE(out == text) << at;
    }
}

}  // namespace
}  // namespace nuvo
