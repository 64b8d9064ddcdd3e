/*
 * Checks how OutputBuffer gathers bytes and passes them on, with OutputDevice in place of the real
 * output. The buffer gets the device's opener and writer, is driven through Write, Flush, HandOver
 * and WriteThrough, and is then judged by what the device counted and kept. The first bytes to
 * write open the output, and the kind that the opener returns decides whether Flush sends at once
 * or leaves bytes waiting. A refusal stays in the buffer as an error number and holds back further
 * output until TakeError or CheckError clears it. The end of the file sorts error numbers and
 * shows that input and output keep their errors apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/input_reader.h"
#include "output/standard_output.h"
#include "command_output_recorder.h"
#include "base/failure.h"

namespace nuvo {
namespace {

using Pieces = std::vector<std::string>;

class StandardOutputTest : public testing::Test {
protected:
    // The opener and writer hold this object's address, so it must outlive each buffer built on
    // it. GoogleTest makes a new fixture for each test, so the counters start at zero.
    recording::OutputDevice device;
};

TEST_F(StandardOutputTest, OpensAtTheFirstWriteOnly) {
    OutputBuffer out(device.Opener(), device.Writer());
    // With nothing written, neither call may open the output: a run without output never touches
    // it.
    out.Flush();
    out.HandOver();
    EXPECT_EQ(device.opened, 0);
    out.Write("a");
    out.Write("b");
    out.HandOver();
    EXPECT_EQ(device.opened, 1);
    EXPECT_EQ(device.accepted, Pieces{"ab"});
}

TEST_F(StandardOutputTest, FileOrPipeHandsOverFullBuffersAndTheRestAtTheEnd) {
    OutputBuffer out(device.Opener(), device.Writer());
    // One byte short of the 128 that fill the buffer, so for a file or pipe Flush leaves it
    // waiting; the next byte completes it and sends it without a flush.
    out.Write(std::string(127, 'a'));
    out.Flush();
    EXPECT_EQ(device.writes, 0);
    out.Write("b");
    EXPECT_EQ(device.accepted, Pieces{std::string(127, 'a') + "b"});
    // 300 bytes make two full pieces of 128, which go at once, and 44 that wait for HandOver. With
    // the earlier piece that is 3 writes before it and 4 after.
    out.Write(std::string(300, 'c'));
    out.Flush();
    EXPECT_EQ(device.writes, 3);
    out.HandOver();
    out.HandOver();
    EXPECT_EQ(device.accepted, (Pieces{std::string(127, 'a') + "b", std::string(128, 'c'),
                                       std::string(128, 'c'), std::string(44, 'c')}));
    EXPECT_EQ(out.Error(), 0u);
}

TEST_F(StandardOutputTest, ConsoleFlushHandsOverAtOnce) {
    // The opener reads the kind when it is called, so setting it any time before the first Write
    // is enough.
    device.kind = OutputKind::Console;
    OutputBuffer out(device.Opener(), device.Writer());
    out.Write("ab");
    out.Flush();
    out.Flush();
    // 128 of the 200 bytes go when the buffer fills and the other 72 at the flush, so the final
    // HandOver finds nothing.
    out.Write(std::string(200, 'x'));
    out.Flush();
    out.HandOver();
    EXPECT_EQ(device.accepted, (Pieces{"ab", std::string(128, 'x'), std::string(72, 'x')}));
}

TEST_F(StandardOutputTest, MissingOutputRecords105AndWritesNothing) {
    device.kind = OutputKind::Missing;
    OutputBuffer out(device.Opener(), device.Writer());
    out.Write("line");
    EXPECT_EQ(out.Error(), 105u);
    out.TakeError();
    // The missing output is remembered, not looked for again: each Write records 105 anew while
    // the opener has run only once.
    out.Write("more");
    EXPECT_EQ(out.Error(), 105u);
    out.TakeError();
    out.HandOver();
    EXPECT_EQ(device.opened, 1);
    EXPECT_EQ(device.writes, 0);
    EXPECT_EQ(out.Error(), 0u);
}

TEST_F(StandardOutputTest, RefusedBytesAreDroppedAndLaterWritesWaitForTheCheck) {
    device.refuseAt = 1;
    device.error = 232;
    OutputBuffer out(device.Opener(), device.Writer());
    // The first 128 bytes are refused, and the 2 left over are dropped with them; otherwise they
    // would appear before "c" at the end.
    out.Write(std::string(130, 'a'));
    EXPECT_EQ(out.Error(), 232u);
    // Dropped, not kept for later: "b" is missing from the accepted pieces even after the error is
    // taken.
    out.Write("b");
    out.HandOver();
    EXPECT_EQ(device.writes, 1);  // nothing more while the number waits for its check
    out.TakeError();
    out.HandOver();
    EXPECT_EQ(device.writes, 1);  // a second pass of the failure path finds nothing
    out.Write("c");
    out.HandOver();
    EXPECT_EQ(device.accepted, Pieces{"c"});
}

TEST_F(StandardOutputTest, RefusedHandOverAtTheEndIsRecorded) {
    device.refuseAt = 1;
    OutputBuffer out(device.Opener(), device.Writer());
    out.Write("tail");
    out.HandOver();
    EXPECT_EQ(out.Error(), 233u);
    // Taking the number does not bring the refused bytes back, so the second HandOver makes no
    // further write.
    out.TakeError();
    out.HandOver();
    EXPECT_EQ(device.writes, 1);
}

// The clipboard text goes past the buffer in large pieces, after what the
// buffer holds. A console takes the same pieces: its writer keeps a lead byte
// at the end of a piece for the next one, so no cut here needs to.
TEST_F(StandardOutputTest, WriteThroughHandsOverLargePiecesUncopied) {
    constexpr std::size_t kLarge = OutputBuffer::kLargestPiece;
    // Sizes at which consoles of older Windows refused a write; not a cut here.
    constexpr std::size_t kConsole = 16384;
    // 日 is 93 FA.
    const std::string leadAtCut = std::string(kConsole - 1, 'a') + "\x93\xFA" + "b";
    // 16382 + 4 bytes make 16386, the kConsole + 2 expected below as a single piece.
    const std::string leadsBeforeCut = std::string(kConsole - 2, 'a') + "\x93\xFA\x93\xFA";
    const struct {
        const char* name;
        OutputKind kind;
        std::string buffered;
        std::string bytes;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"FileOnePiece", OutputKind::FileOrPipe, "", "abc", {3}},
        {"FileBufferFirst", OutputKind::FileOrPipe, "xy", "abc", {2, 3}},
        {"FileLargeText",
         OutputKind::FileOrPipe,
         "",
         std::string(2 * kLarge + 5, 'q'),
         {kLarge, kLarge, 5}},
        {"FileLeadByteAtCut",
         OutputKind::FileOrPipe,
         "",
         std::string(kLarge - 1, 'a') + "\x93\xFA",
         {kLarge, 1}},
        {"ConsolePieces", OutputKind::Console, "", std::string(kLarge + 1, 'q'), {kLarge, 1}},
        {"ConsoleLeadByteAtCut", OutputKind::Console, "", leadAtCut, {kConsole + 2}},
        {"ConsoleWholeCharactersBeforeCut",
         OutputKind::Console,
         "",
         leadsBeforeCut,
         {kConsole + 2}},
        {"ConsoleTrailByteLooksLikeLead",
         OutputKind::Console,
         "",
         std::string(kConsole - 2, 'a') + "\x93\x93" + "\x93\xFA",
         {kConsole + 2}},
    };
    for (const auto& c : cases) {
        // Clears the counts and pieces of the case before. The buffer is new for each case too,
        // since it opens its output only once.
        device = {};
        device.kind = c.kind;
        OutputBuffer out(device.Opener(), device.Writer());
        // An empty string adds no piece: "FileOnePiece" expects {3}, not {0, 3}.
        out.Write(c.buffered);
        out.WriteThrough(c.bytes);
        std::vector<std::size_t> sizes;
        for (const std::string& piece : device.accepted) {
            sizes.push_back(piece.size());
        }
        EXPECT_EQ(sizes, c.sizes) << c.name;
        EXPECT_EQ(device.Bytes(), c.buffered + c.bytes) << c.name;
        EXPECT_EQ(device.opened, 1) << c.name;
        EXPECT_EQ(out.Error(), 0u) << c.name;
    }
}

TEST_F(StandardOutputTest, WriteThroughRecordsRefusalsAndMissingOutput) {
    // Three pieces' worth, so that a refusal of the second shows both that the first stays
    // delivered and that the third is never tried.
    const std::string text(3 * OutputBuffer::kLargestPiece, 't');
    device.refuseAt = 2;
    device.error = 232;
    OutputBuffer out(device.Opener(), device.Writer());
    out.WriteThrough(text);
    EXPECT_EQ(out.Error(), 232u);
    EXPECT_EQ(device.writes, 2);  // the rest of the text is dropped
    EXPECT_EQ(device.Bytes(), text.substr(0, OutputBuffer::kLargestPiece));

    out.TakeError();
    recording::OutputDevice missing;
    missing.kind = OutputKind::Missing;
    OutputBuffer none(missing.Opener(), missing.Writer());
    none.WriteThrough({});
    EXPECT_EQ(missing.opened, 0);  // no text: the output is never opened
    EXPECT_EQ(none.Error(), 0u);
    none.WriteThrough("x");
    EXPECT_EQ(none.Error(), 105u);
    EXPECT_EQ(missing.writes, 0);
}

}  // namespace
}  // namespace nuvo

namespace nuvo {
namespace {

TEST(ReaderHasGone, OnlyTheNumbersOfAPipeWhoseReaderClosedIt) {
    const struct {
        std::uint32_t error;
        bool gone;
    } kCases[] = {{232, true}, {109, true}, {233, true}, {0, false},  {112, false},
                  {31, false}, {5, false},  {6, false},  {105, false}};
    // 0 is what a writer returns for an accepted piece, so it must not count as a reader that has
    // gone.
    for (const auto& c : kCases) {
        EXPECT_EQ(ReaderHasGone(c.error), c.gone) << c.error;
    }
}

}  // namespace
}  // namespace nuvo

namespace nuvo {
namespace {

// A failed read that waits for its check stops no write: each stream keeps
// its own error, and the output's refusal raises only the output's.
TEST(StreamErrors, EachStreamStopsOnlyForItsOwnError) {
    // Each read fails with 6, so ReadLine leaves that error in the reader; the rest of the test
    // relies on it still waiting there.
    InputReader reader([](char*, std::size_t) { return ReadResult{0, 6}; });
    reader.ReadLine([](std::string_view) {});
    ASSERT_EQ(reader.Error(), 6u);

    recording::OutputDevice device;
    // The first hand-over is accepted, which shows that the input's waiting error holds nothing
    // back; only the second is refused.
    device.refuseAt = 2;
    device.error = 232;
    OutputBuffer out(device.Opener(), device.Writer());
    out.Write("line\r\n");
    out.HandOver();
    EXPECT_EQ(device.accepted, Pieces{"line\r\n"});
    EXPECT_EQ(out.Error(), 0u);

    out.Write("refused");
    out.HandOver();
    EXPECT_EQ(out.Error(), 232u);
    EXPECT_EQ(reader.Error(), 6u) << "the refused write leaves the input's error as it was";
    try {
        // CheckError throws the waiting error as a Failure, so the line after it runs only if
        // nothing was thrown.
        out.CheckError();
        ADD_FAILURE() << "the output's check raised nothing";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number, 232u);
    }
    try {
        reader.CheckError();
        ADD_FAILURE() << "the input's check raised nothing";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number, 6u);
    }
    // Raising an error also clears it, so a second check of either stream would find nothing.
    EXPECT_EQ(out.Error(), 0u);
    EXPECT_EQ(reader.Error(), 0u);
}

}  // namespace
}  // namespace nuvo
