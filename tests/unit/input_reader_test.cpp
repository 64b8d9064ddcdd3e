/*
 * Runs scripted input through InputReader and CaptureInput and compares the captured text, the
 * failure raised and, in places, the number of reads made. ScriptedSource takes the place of the
 * input handle: the reader calls it for bytes, CaptureInput drives the reader, and the result
 * collects in a TextPieces that the tests join. Small buffers and every split of short inputs put
 * read boundaries inside lines and line ends, where state has to carry over. Later tables cover
 * failed reads, reads cut short by Ctrl+C and the size of console reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "capture/capture.h"
#include "capture/input_reader.h"

namespace nuvo {
namespace {

// Delivers the input in the given pieces, then reports the end (or an error).
class ScriptedSource {
public:
    // Pieces must not be empty: an empty one would come out as a read of 0 bytes, which looks like
    // the end of the input. A finalError of 0 makes the end a plain one.
    ScriptedSource(std::vector<std::string> pieces, std::uint32_t finalError = 0)
        : pieces_(std::move(pieces)), finalError_(finalError) {}

    // The function holds this, so the object must outlive the reader and stay in place. Once the
    // pieces run out, each further call gives the same end or error again, and is counted too.
    InputReader::Source Function() {
        return [this](char* buffer, std::size_t capacity) -> ReadResult {
            ++calls;
            if (next_ == pieces_.size()) {
                return {0, finalError_};
            }
            std::string& piece = pieces_[next_];
            // A piece larger than the buffer is handed out over several reads: 10 bytes with a
            // capacity of 7 give 7, then 3. A read never joins two pieces, so the cuts a test
            // chose are kept.
            const std::size_t n = std::min(capacity, piece.size());
            piece.copy(buffer, n);
            piece.erase(0, n);
            if (piece.empty()) {
                ++next_;
            }
            return {n, 0};
        };
    }

    int calls = 0;

private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
    std::uint32_t finalError_;
};

enum class Mode {
    Whole,
    Head,
    Tail
};

// Head and Tail each set one flag, and Whole sets neither. The 7-byte buffer makes longer input
// span many reads even when it is given as one piece. The source works on its own copy, so a
// caller can run the same split in each mode.
std::string Capture(const std::vector<std::string>& pieces, Mode mode) {
    ScriptedSource source(pieces);
    InputReader reader(source.Function(), 7);
    TextPieces text;
    CaptureInput(reader, mode == Mode::Head, mode == Mode::Tail, text);
    return text.Joined();
}

// Every way of cutting input into non-empty reads.
std::vector<std::vector<std::string>> AllSplits(const std::string& input) {
    std::vector<std::vector<std::string>> splits;
    // Without this, size() - 1 would wrap round. The result is one split with no pieces, so the
    // very first read gives the end.
    if (input.empty()) {
        return {{}};
    }
    const std::size_t cuts = input.size() - 1;
    // Bit i of mask means a cut after byte i. For "abc", mask 0 keeps it whole, 1 gives "a" "bc",
    // 2 gives "ab" "c" and 3 cuts at both places. The count doubles with each byte, reaching 128
    // splits for 8 bytes, so inputs must stay short.
    for (unsigned long mask = 0; mask < (1ul << cuts); ++mask) {
        std::vector<std::string> pieces(1);
        for (std::size_t i = 0; i < input.size(); ++i) {
            pieces.back() += input[i];
            // The last byte gets no cut after it, which would leave an empty piece at the end.
            if (i < cuts && (mask >> i & 1)) {
                pieces.emplace_back();
            }
        }
        splits.push_back(pieces);
    }
    return splits;
}

using namespace std::string_literals;

struct LineCase {
    const char* name;
    std::string input, whole, head, tail;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Whole text closes each line with CR LF, even a last line that had no end; head and tail carry no
// line end. "a\n" is one line but "a\n\r" is two, as the CR opens a second line and is then
// dropped. Literals are split after \x1A because a following b would be read as another hex digit,
// and the s suffix keeps text that follows a zero byte.
const LineCase kLineCases[] = {
    {"empty", "", "\r\n", "", ""},
    {"one_line_no_end", "a", "a\r\n", "a", "a"},
    {"one_line_lf", "a\n", "a\r\n", "a", "a"},
    {"empty_last_line", "a\n\n", "a\r\n\r\n", "a", ""},
    {"two_lines_no_end", "a\nb", "a\r\nb\r\n", "a", "b"},
    {"crlf_lines", "a\r\nb\r\n", "a\r\nb\r\n", "a", "b"},
    {"lone_cr_dropped", "a\rb\n", "ab\r\n", "ab", "ab"},
    {"cr_after_lf_dropped", "a\n\rb\n", "a\r\nb\r\n", "a", "b"},
    {"cr_cr_lf", "a\r\r\nb", "a\r\nb\r\n", "a", "b"},
    {"cr_at_end_dropped", "a\r", "a\r\n", "a", "a"},
    {"lf_then_cr_at_end", "a\n\r", "a\r\n\r\n", "a", ""},
    {"ctrl_z_after_line",
     "a\n\x1A"
     "b\n",
     "a\r\n", "a", "a"},
    {"ctrl_z_inside_line",
     "a\x1A"
     "b\nc\n",
     "a\r\n", "a", "a"},
    {"ctrl_z_first",
     "\x1A"
     "a\n",
     "\r\n", "", ""},
    {"cr_before_ctrl_z",
     "a\r\x1A"
     "b",
     "a\r\n", "a", "a"},
    {"nul_kept", "a\0b\n"s, "a\0b\r\n"s, "a\0b"s, "a\0b"s},
    {"shift_jis_bytes_unchanged", "\x93\xFA\x96\x7B\r\n\x82\xA0",
     "\x93\xFA\x96\x7B\r\n\x82\xA0\r\n", "\x93\xFA\x96\x7B", "\x82\xA0"},
};

// The plain TESTs below share this name but not this fixture; the parameterised ones are listed
// under Table/LineRules.
class LineRules : public testing::TestWithParam<LineCase> {};

TEST_P(LineRules, EveryModeGivesTheSameTextHoweverTheInputIsSplit) {
    const LineCase& c = GetParam();
    for (const auto& pieces : AllSplits(c.input)) {
        std::string shown;
        for (const auto& p : pieces) {
            shown += "[" + testing::PrintToString(p) + "]";
        }
        SCOPED_TRACE("reads " + shown);
        EXPECT_EQ(Capture(pieces, Mode::Whole), c.whole);
        EXPECT_EQ(Capture(pieces, Mode::Head), c.head);
        EXPECT_EQ(Capture(pieces, Mode::Tail), c.tail);
    }
}

// Row names become part of the test names, so they may hold only letters, digits and underscores
// and must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Table, LineRules, testing::ValuesIn(kLineCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(LineRules, LongLineComesOutWholeWithOrWithoutItsEnd) {
    const std::string line(100000, 'x');
    for (const std::string& input : {line, line + "\n", line + "\r\n"}) {
        EXPECT_EQ(Capture({input}, Mode::Whole), line + "\r\n");
        EXPECT_EQ(Capture({input}, Mode::Tail), line);
        EXPECT_EQ(Capture({"first\n" + input}, Mode::Tail), line);
    }
}

// Whole mode writes straight into the text's current piece, where input
// dense with line ends nearly doubles; the copy must still stop short of the
// piece's end and go on in the next one.
TEST(LineRules, LineEndDenseInputFillsPiecesToTheirEnds) {
    for (const std::string line : {"a\n", "a\r\n"}) {
        std::string input, whole;
        for (int i = 0; i < 10000; ++i) {
            input += line;
            whole += "a\r\n";
        }
        // One read for all; and reads that end inside a line end.
        for (const std::size_t bufferSize : {InputReader::kDefaultBufferSize, std::size_t{4099}}) {
            // For "a\r\n" the second full read of 4099 bytes ends at byte 8198, which is 3 × 2732
            // + 2, so between CR and LF.
            ScriptedSource source({input});
            InputReader reader(source.Function(), bufferSize);
            TextPieces text;
            CaptureInput(reader, false, false, text);
            EXPECT_EQ(text.Joined(), whole)
                << testing::PrintToString(line) << " reads of " << bufferSize;
        }
    }
}

TEST(LineRules, HeadModeLeavesTheRestUnread) {
    ScriptedSource source({"a\n", "b\n", "c\n"});
    InputReader reader(source.Function());
    TextPieces text;
    // With both flags set, head wins: the text is "a", not the last line "c". One read is enough,
    // since it already holds the line's end.
    CaptureInput(reader, true, true, text);
    EXPECT_EQ(text.Joined(), "a");
    EXPECT_EQ(source.calls, 1);
}

TEST(LineRules, EndOfInputIsFinal) {
    // A broken pipe counts as a normal end, so it gives the same text as 0 and raises nothing.
    for (std::uint32_t end : {0u, InputReader::kBrokenPipe}) {
        ScriptedSource source({"a\n"}, end);
        InputReader reader(source.Function());
        TextPieces text;
        CaptureInput(reader, false, false, text);
        EXPECT_EQ(text.Joined(), "a\r\n");
        const int calls = source.calls;
        EXPECT_TRUE(reader.AtEnd());
        reader.ReadLine([](std::string_view) { FAIL(); });
        EXPECT_EQ(source.calls, calls) << "the source was asked again after the end";
    }
}

TEST(LineRules, CtrlZStopsReadingTheSource) {
    ScriptedSource source({"a\x1A", "b\n", "c\n"});
    InputReader reader(source.Function());
    TextPieces text;
    CaptureInput(reader, false, false, text);
    EXPECT_EQ(text.Joined(), "a\r\n");
    EXPECT_EQ(source.calls, 1);
}

TEST(LineRules, FailedReadRaisesTheInputOutputFailureWithItsNumber) {
    for (Mode mode : {Mode::Whole, Mode::Head, Mode::Tail}) {
        for (std::uint32_t error : {5u, 6u, 232u}) {
            ScriptedSource source({"a\nb"}, error);
            InputReader reader(source.Function());
            TextPieces text;
            // The first read holds "a" and its line end, so head mode returns before the failing
            // read. Whole and tail have to read on to the end and so meet the error.
            try {
                CaptureInput(reader, mode == Mode::Head, mode == Mode::Tail, text);
                EXPECT_EQ(mode, Mode::Head) << "only head mode finishes before the failed read";
            } catch (const Failure& failure) {
                EXPECT_STREQ(failure.kind, "EInOutError");
                EXPECT_EQ(failure.number, error);
                EXPECT_NE(failure.place, nullptr);
            }
            EXPECT_EQ(reader.Error(), 0u) << "the check leaves no stale result behind";
        }
    }
}

// A read that fails after the given input, however the input is split. Every
// mode reports it, except head mode when its line has ended before the
// failed read, which it then never makes.
struct FailedReadCase {
    const char* name;
    std::string input;
    bool headEndsFirst;
};

void PrintTo(const FailedReadCase& c, std::ostream* os) { *os << c.name; }

// headEndsFirst is true just where the input holds an LF. A lone CR does not end a line, so after
// "a\r" head mode reads on and meets the failure.
const FailedReadCase kFailedReads[] = {
    {"first_read", "", false},           {"inside_first_line", "ab", false},
    {"after_lone_cr", "a\r", false},     {"right_after_line_end", "a\n", true},
    {"right_after_crlf", "a\r\n", true}, {"inside_second_line", "a\nb", true},
};

class FailedReads : public testing::TestWithParam<FailedReadCase> {};

TEST_P(FailedReads, RaiseTheInputOutputFailureInEveryModeThatReachesThem) {
    const FailedReadCase& c = GetParam();
    for (const auto& pieces : AllSplits(c.input)) {
        for (Mode mode : {Mode::Whole, Mode::Head, Mode::Tail}) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", reads "
                                            << testing::PrintToString(pieces));
            ScriptedSource source(pieces, 6);
            InputReader reader(source.Function(), 7);
            TextPieces text;
            const bool raises = mode != Mode::Head || !c.headEndsFirst;
            try {
                CaptureInput(reader, mode == Mode::Head, mode == Mode::Tail, text);
                EXPECT_FALSE(raises) << "the failed read was not reported; text "
                                     << testing::PrintToString(text.Joined());
            } catch (const Failure& failure) {
                EXPECT_TRUE(raises) << "head mode had its line before the failed read";
                EXPECT_STREQ(failure.kind, "EInOutError");
                EXPECT_EQ(failure.number, 6u);
            }
            EXPECT_EQ(reader.Error(), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FailedReads, testing::ValuesIn(kFailedReads),
                         [](const auto& row) { return std::string(row.param.name); });

// A console read that Ctrl+C cut short gives no bytes, or fails as aborted;
// the reader then asks whether a Ctrl+C was recorded. Each mode's outcome:
// the text, "cancel", or "EInOutError <number>".
struct CancelCase {
    const char* name;
    std::string input;
    std::uint32_t lastRead;  // what the read after the input gives: 0 bytes, or this error
    bool recorded;           // the probe's answer
    std::string whole, head, tail;
    bool asked;  // whether whole mode asks the probe
};

const CancelCase kCancelCases[] = {
    // Head mode has its line before the read that was cut short.
    {"ctrl_c_after_a_line", "a\n", 0, true, "cancel", "a", "cancel", true},
    {"ctrl_c_inside_the_first_line", "a", 0, true, "cancel", "cancel", "cancel", true},
    {"ctrl_c_before_anything_typed", "", 0, true, "cancel", "cancel", "cancel", true},
    {"aborted_read_with_ctrl_c", "a\n", 995, true, "cancel", "a", "cancel", true},
    // Ctrl+Z at the start of a line: the end of the input, after the probe's wait.
    {"no_bytes_without_ctrl_c_ends_input", "a\nb", 0, false, "a\r\nb\r\n", "a", "b", true},
    {"aborted_read_without_ctrl_c_fails", "a\n", 995, false, "EInOutError 995", "a",
     "EInOutError 995", true},
    // Other results are never a cancel, whatever was recorded.
    {"other_failure_is_never_a_cancel", "a\n", 6, true, "EInOutError 6", "a", "EInOutError 6",
     false},
    {"broken_pipe_is_never_a_cancel", "a\n", InputReader::kBrokenPipe, true, "a\r\n", "a", "a",
     false},
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelledReads : public testing::TestWithParam<CancelCase> {};

TEST_P(CancelledReads, CancelOnlyWhereAReadGaveNothingAndACtrlCWasRecorded) {
    const CancelCase& c = GetParam();
    for (Mode mode : {Mode::Whole, Mode::Head, Mode::Tail}) {
        SCOPED_TRACE(mode == Mode::Whole ? "whole" : mode == Mode::Head ? "head" : "tail");
        // Empty input has to give no pieces: a single empty piece would be a read of 0 bytes of
        // its own, ahead of the one lastRead describes.
        ScriptedSource source(c.input.empty() ? std::vector<std::string>{} : std::vector{c.input},
                              c.lastRead);
        int asked = 0;
        InputReader reader(source.Function(), 7, [&] {
            ++asked;
            return c.recorded;
        });
        TextPieces text;
        std::string outcome;
        try {
            CaptureInput(reader, mode == Mode::Head, mode == Mode::Tail, text);
            outcome = text.Joined();
        } catch (const Failure& failure) {
            // A cancel also arrives as a Failure, so it is told apart first; others show kind and
            // number, as in "EInOutError 995".
            outcome = IsCancel(failure) ? "cancel"
                                        : failure.kind + (" " + std::to_string(failure.number));
        }
        EXPECT_EQ(outcome, mode == Mode::Whole ? c.whole : mode == Mode::Head ? c.head : c.tail);
        // Checked in whole mode alone, as head mode may finish before the read that would ask. The
        // count is exact, so asking twice fails too.
        if (mode == Mode::Whole) {
            EXPECT_EQ(asked, c.asked ? 1 : 0);
        }
        EXPECT_EQ(reader.Error(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CancelledReads, testing::ValuesIn(kCancelCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CancelledReads, ProbeIsNotAskedWhileReadsGiveBytes) {
    // Each piece fits the 3-byte buffer, and the cuts fall inside the line "bc" and between the CR
    // and LF after "d". The fifth read gives nothing; the probe answers no, so the input ends
    // there.
    ScriptedSource source({"a\nb", "c\n", "d\r", "\ne\n"});
    int asked = 0;
    InputReader reader(source.Function(), 3, [&] {
        ++asked;
        return false;
    });
    TextPieces text;
    CaptureInput(reader, false, false, text);
    EXPECT_EQ(text.Joined(), "a\r\nbc\r\nd\r\ne\r\n");
    EXPECT_EQ(asked, 1) << "only the read that gave nothing asks";
}

// A console read asks for at most 4 KiB, however large the reader's buffer;
// files and pipes are read a whole buffer at a time.
struct ReadSizeCase {
    const char* name;
    std::size_t capacity;
    bool characterDevice;
    std::size_t asked;
};

void PrintTo(const ReadSizeCase& c, std::ostream* os) { *os << c.name; }

// The default buffer size appears with and without the console flag, so that the flag alone makes
// the difference. 4097 is the smallest size that gets cut.
const ReadSizeCase kReadSizes[] = {
    {"console_reads_are_capped", InputReader::kDefaultBufferSize, true, 4096},
    {"console_cap_is_exact", 4097, true, 4096},
    {"console_read_smaller_than_the_cap", 100, true, 100},
    {"console_read_at_the_cap", 4096, true, 4096},
    {"pipe_or_file_takes_the_whole_buffer", InputReader::kDefaultBufferSize, false,
     InputReader::kDefaultBufferSize},
    {"pipe_or_file_small_buffer", 100, false, 100},
};

class ReadSize : public testing::TestWithParam<ReadSizeCase> {};

TEST_P(ReadSize, OnlyConsoleReadsAreCapped) {
    const ReadSizeCase& c = GetParam();
    EXPECT_EQ(ReadRequestSize(c.capacity, c.characterDevice), c.asked);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadSize, testing::ValuesIn(kReadSizes),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace nuvo
