/*
 * Feeds the recording and watching rules with fixed input and compares their plain return values,
 * so no real clipboard is needed. Rules without memory, such as the record suffix and the privacy
 * decision, run from tables in which a row stands alone. The filter for repeated texts and the
 * check of the viewer chain remember what came before, so their steps run in order on one object
 * and a row's answer depends on the rows above it. The digest tests at the end support the filter,
 * which accepts a digest in place of the text itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "clipboard/privacy.h"
#include "watch/watch_rules.h"

namespace nuvo {
namespace {

using namespace std::string_view_literals;

// UTF-16LE bytes of an ASCII text, as a wide clipboard text holds them.
std::string Wide(std::string_view ascii) {
    // Each byte becomes the low half of a unit with a zero high half: "ab" gives 61 00 62 00. A
    // byte above 7F is not decoded, so 93 becomes the unit U+0093, which is still no line feed.
    std::string units;
    for (const char c : ascii) {
        units += c;
        units += '\0';
    }
    return units;
}

// The suffix is given in its byte form; the wide expectation is made from it with Wide, so one row
// serves both widths.
struct SuffixCase {
    const char* name;
    std::string_view text;
    RecordEnd end;
    std::string_view suffix;
};

void PrintTo(const SuffixCase& c, std::ostream* os) { *os << c.name; }

// A line end is added unless the last character is LF; what stands inside the text does not count.
// The zero end is added regardless of a line end. Its suffix needs the sv literal, since a view
// made from a plain "\0" would stop at the zero and be empty.
const SuffixCase kSuffixCases[] = {
    {"plain_text_gets_cr_lf", "abc", RecordEnd::kLine, "\r\n"},
    {"text_ending_in_cr_lf_gets_nothing", "abc\r\n", RecordEnd::kLine, ""},
    {"text_ending_in_lf_gets_nothing", "a\nb\n", RecordEnd::kLine, ""},
    {"lone_cr_at_the_end_is_no_line_end", "abc\r", RecordEnd::kLine, "\r\n"},
    {"line_end_inside_only_gets_cr_lf", "a\r\nb", RecordEnd::kLine, "\r\n"},
    {"zero_end_is_added_to_plain_text", "abc", RecordEnd::kZero, "\0"sv},
    {"zero_end_is_added_after_a_line_end_too", "abc\r\n", RecordEnd::kZero, "\0"sv},
    {"double_byte_text_gets_cr_lf", "\x93\x8c\x8b\x9e", RecordEnd::kLine, "\r\n"},
};

class RecordEnds : public testing::TestWithParam<SuffixCase> {};

// The last argument says whether the text is in two-byte units. It changes both how the end is
// recognised and how the suffix is spelt.
TEST_P(RecordEnds, BytesAndUnits) {
    const SuffixCase& c = GetParam();
    EXPECT_EQ(RecordSuffix(c.text, c.end, false), c.suffix);
    EXPECT_EQ(RecordSuffix(Wide(c.text), c.end, true), Wide(c.suffix));
}

INSTANTIATE_TEST_SUITE_P(Table, RecordEnds, testing::ValuesIn(kSuffixCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RecordEnds, WideLineFeedIsAWholeUnit) {
    // U+0A0A then U+000A ends in a line feed; U+0A0A alone holds the byte 0A
    // but is no line feed.
    EXPECT_EQ(RecordSuffix("\x0a\x0a\x0a\x00"sv, RecordEnd::kLine, true), ""sv);
    // One unit of two 0A bytes: a look at the last byte alone would take it for a line feed and
    // leave the record without its end.
    EXPECT_EQ(RecordSuffix("\x0a\x0a"sv, RecordEnd::kLine, true), "\r\0\n\0"sv);
    // A lone CR is no line end here either, so the record then ends in CR CR LF.
    EXPECT_EQ(RecordSuffix("\x0d\x00"sv, RecordEnd::kLine, true), "\r\0\n\0"sv);
}

struct PrivacyCase {
    const char* name;
    PrivacyMarks marks;
    bool isPrivate;
};

void PrintTo(const PrivacyCase& c, std::ostream* os) { *os << c.name; }

// Sets all four marks, so a row does not depend on the defaults of PrivacyMarks.
PrivacyMarks With(bool exclude, bool ignore, Permission history, Permission cloud) {
    PrivacyMarks marks;
    marks.excludeFromMonitor = exclude;
    marks.viewerIgnore = ignore;
    marks.history = history;
    marks.cloud = cloud;
    return marks;
}

constexpr Permission kAbsent = Permission::kAbsent;
constexpr Permission kAllowed = Permission::kAllowed;
constexpr Permission kRefused = Permission::kRefused;
constexpr Permission kUnreadable = Permission::kUnreadable;

// One refusing mark is enough, and an allowance elsewhere never outweighs it. An absent permission
// counts like an allowed one, while one that is there but cannot be read counts as refused.
const PrivacyCase kPrivacyCases[] = {
    {"no_marks", With(false, false, kAbsent, kAbsent), false},
    {"excluded_from_monitors", With(true, false, kAbsent, kAbsent), true},
    {"viewer_ignore", With(false, true, kAbsent, kAbsent), true},
    {"history_refused", With(false, false, kRefused, kAbsent), true},
    {"cloud_refused", With(false, false, kAbsent, kRefused), true},
    {"history_and_cloud_allowed", With(false, false, kAllowed, kAllowed), false},
    {"allowed_history_does_not_lift_a_refused_cloud", With(false, false, kAllowed, kRefused), true},
    {"allowed_history_does_not_lift_an_exclusion", With(true, false, kAllowed, kAllowed), true},
    {"unreadable_permission_refuses", With(false, false, kUnreadable, kAbsent), true},
};

class Privacy : public testing::TestWithParam<PrivacyCase> {};

TEST_P(Privacy, AnyMarkKeepsTheContentOut) {
    EXPECT_EQ(IsPrivate(GetParam().marks), GetParam().isPrivate);
}

INSTANTIATE_TEST_SUITE_P(Table, Privacy, testing::ValuesIn(kPrivacyCases),
                         [](const auto& row) { return std::string(row.param.name); });

// What is left of private content once its owner has gone is no new copy;
// anything emptied or placed, an owner still there, or another owner is.
TEST(LeftOfPrivate, OnlyFormatsTakenAwayWithTheOwnerGone) {
    // The address of this local serves as the owner.
    int window = 0;
    // The last number is the largest of 32 bits, so the rows also test the wrap: 0 is one step on,
    // 1 is two steps and 3 is four. An ordinary greater-than comparison would take them all for
    // older numbers.
    const PrivateContent last = {{1, 0xC101, 16, 7, 13}, &window, 0xFFFFFFFF};
    // The formats left must be a shorter run of the old ones in the same order. {1, 1, 7} is
    // shorter too, but its second 1 has no match in the old list.
    const struct {
        const char* name;
        std::vector<unsigned> formats;
        const void* owner;
        std::uint32_t sequence;
        bool left;
    } rows[] = {
        {"mark_dropped_owner_gone", {1, 16, 7, 13}, nullptr, 0, true},
        {"two_steps_of_the_number", {1, 16, 7, 13}, nullptr, 1, true},
        {"all_but_one_dropped", {13}, nullptr, 0, true},
        {"a_copy_moves_the_number_further", {1, 16, 7, 13}, nullptr, 3, false},
        {"owner_still_there", {1, 16, 7, 13}, &window, 0, false},
        {"nothing_dropped", {1, 0xC101, 16, 7, 13}, nullptr, 0, false},
        {"a_format_placed", {1, 16, 7, 13, 8}, nullptr, 0, false},
        {"other_formats", {1, 16, 15}, nullptr, 0, false},
        {"order_changed", {16, 1, 7, 13}, nullptr, 0, false},
        {"twice_the_same", {1, 1, 7}, nullptr, 0, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IsLeftOfPrivate(last, row.formats, row.owner, row.sequence), row.left)
            << row.name;
    }
    // A format was dropped and the number moved one step, yet the answer is no: a null owner now
    // means "gone" only if there was an owner before.
    EXPECT_FALSE(IsLeftOfPrivate({{1, 0xC101}, nullptr, 5}, {1}, nullptr, 6))
        << "content that had no owner";
}

TEST(RecordFilter, EqualTextsInARowAreWrittenOnce) {
    RecordFilter filter;
    // The comparison is with the last text alone, so "a" is written again after "b". "a" with a
    // zero byte behind it is another text than "a", which holds only if the whole length is
    // compared.
    const std::vector<std::pair<std::string_view, bool>> steps = {
        {"a", true}, {"a", false},    {"a", false}, {"b", true}, {"a", true}, {"ab", true},
        {"a", true}, {"a\0"sv, true}, {"a", true},  {"", true},  {"", false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(filter.Take(steps[i].first), steps[i].second) << "step " << i;
    }
}

TEST(RecordFilter, FirstTextIsWrittenWhateverItHolds) {
    RecordFilter filter;
    // An empty text must not be mistaken for a repeat of the filter's initial state, in which
    // nothing has been taken yet.
    EXPECT_TRUE(filter.Take(""));
    RecordFilter other;
    EXPECT_TRUE(other.Take("x"));
}

TEST(BusyRetry, ShortWaitsFirstThenBounded) {
    std::vector<unsigned> waits;
    for (unsigned attempt = 0; attempt < 10; ++attempt) {
        waits.push_back(BusyRetryDelay(attempt));
    }
    // The wait doubles from 1: attempt 5 gives 32, and attempt 6 would give 64 but is held at 50.
    EXPECT_EQ(waits, (std::vector<unsigned>{1, 2, 4, 8, 16, 32, 50, 50, 50, 50}));
    // Doubling this many times would overflow, so the bound must hold for a huge attempt count as
    // well.
    EXPECT_EQ(BusyRetryDelay(1000000), 50u);
}

// Samples of the sequence number, with or without a notification since the
// last one: whether the change is to be read and the chain joined again.
struct ChainStep {
    bool notified;
    std::uint32_t sequence;
    bool read;
    bool cut;
    // Rows with four values take this default. One row sets it to false, so that its next sample
    // meets the same change still unread.
    bool handledAfter = true;  // the change is read (or skipped) after this sample
};

struct ChainCase {
    const char* name;
    std::vector<ChainStep> steps;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

// The samples start from 10. With 14 and then 18 unannounced, the second is a cut; a notification
// between them starts the count afresh, and so does a cut, which is why 22 is merely read and 26
// is a cut again. An unread 14 sampled twice counts twice.
const ChainCase kChainCases[] = {
    {"quiet_clipboard", {{false, 10, false, false}, {false, 10, false, false}}},
    {"announced_and_handled_change_is_nothing", {{true, 10, false, false}}},
    // The loop reads a change as its notification comes; a sample before that
    // finds it unhandled.
    {"announced_change_not_yet_read_is_read", {{true, 14, true, false}}},
    {"unannounced_change_is_read_at_once", {{false, 14, true, false}}},
    {"two_unannounced_changes_are_a_cut",
     {{false, 14, true, false}, {false, 14, false, false}, {false, 18, true, true}}},
    {"late_notification_in_between_is_no_cut",
     {{false, 14, true, false}, {true, 14, false, false}, {false, 18, true, false}}},
    {"after_a_cut_two_more_are_needed",
     {{false, 14, true, false},
      {false, 18, true, true},
      {false, 22, true, false},
      {false, 26, true, true}}},
    {"change_left_unread_is_read_again",
     {{false, 14, true, false, false}, {false, 14, true, true}}},
};

class ChainHealth : public testing::TestWithParam<ChainCase> {};

TEST_P(ChainHealth, CutOnlyWhenChangesStayUnannounced) {
    ChainCheck check(10);
    const ChainCase& c = GetParam();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const ChainStep& step = c.steps[i];
        if (step.notified) {
            // Must come before the sample, since it stands for a notification that arrived since
            // the previous one.
            check.Notified();
        }
        const ChainCheck::Sample sample = check.Sampled(step.sequence);
        EXPECT_EQ(sample.read, step.read) << "step " << i;
        EXPECT_EQ(sample.cut, step.cut) << "step " << i;
        if (step.handledAfter) {
            // Comes after the sample has been judged. Without it the same number would be reported
            // as unread at the next sample.
            check.Handled(step.sequence);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ChainHealth, testing::ValuesIn(kChainCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace nuvo

namespace nuvo {
namespace {

std::string Hex(const TextDigest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest.hash) {
        // The high half goes first, so the byte BA is written "ba", in the lower case of the
        // expected digests.
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// SHA-256's own test vectors, each text handed over whole and in pieces of
// every awkward size: the digest is the same however the text is cut.
TEST(TextDigest, KnownDigestsWhateverThePieces) {
    // The table keeps a view of this string, so it must outlive the loop below.
    const std::string million(1000000, 'a');
    // The third text has 56 bytes. With the padding byte and the eight bytes of length that makes
    // 65, one more than a block of 64, so the padding runs into a second block.
    const struct {
        const char* name;
        std::string_view text;
        const char* hex;
    } table[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two_blocks_of_padding", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a_million_a", million,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Hex(DigestOf(row.text)), row.hex);
        EXPECT_EQ(DigestOf(row.text).size, row.text.size());
        // 63, 64 and 65 lie around the block size, so pieces end just before, on and just after a
        // block's edge.
        for (const std::size_t step : {1u, 7u, 63u, 64u, 65u, 4096u}) {
            TextDigester digester;
            // The last piece may be shorter, as substr stops at the end. For the empty text
            // nothing is added, and Finish alone must give the digest.
            for (std::size_t at = 0; at < row.text.size(); at += step) {
                digester.Add(row.text.substr(at, step));
            }
            EXPECT_EQ(Hex(digester.Finish()), row.hex) << "pieces of " << step;
        }
    }
}

// A text of another length is no repeat: it is written before its digest is made.
TEST(RecordFilter, OnlyATextAsLongAsTheLastMayRepeat) {
    RecordFilter filter;
    // Before a first text even length 0 is no possible repeat.
    EXPECT_FALSE(filter.MayRepeat(0));
    EXPECT_TRUE(filter.Take("abc"));
    EXPECT_TRUE(filter.MayRepeat(3));
    EXPECT_FALSE(filter.MayRepeat(4));
    // Text and digest share one memory: "abc" was taken as text, so its digest is a repeat. "abd"
    // has the same length and passes because its digest differs.
    EXPECT_FALSE(filter.Take(DigestOf("abc")));
    EXPECT_TRUE(filter.Take(DigestOf("abd")));
}

}  // namespace
}  // namespace nuvo
