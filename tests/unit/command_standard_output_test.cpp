#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/standard_output.h"
#include "command_output_recorder.h"
#include "base/failure.h"

namespace nuvo {
namespace {

using Pieces = std::vector<std::string>;

class StandardOutputTest : public testing::Test {
protected:
    void SetUp() override { IoResult = 0; }
    void TearDown() override { IoResult = 0; }

    recording::OutputDevice device;
};

TEST_F(StandardOutputTest, OpensAtTheFirstWriteOnly) {
    OutputBuffer out(device.Opener(), device.Writer());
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
    out.Write(std::string(127, 'a'));
    out.Flush();
    EXPECT_EQ(device.writes, 0);
    out.Write("b");
    EXPECT_EQ(device.accepted, Pieces{std::string(127, 'a') + "b"});
    out.Write(std::string(300, 'c'));
    out.Flush();
    EXPECT_EQ(device.writes, 3);
    out.HandOver();
    out.HandOver();
    EXPECT_EQ(device.accepted, (Pieces{std::string(127, 'a') + "b", std::string(128, 'c'),
                                       std::string(128, 'c'), std::string(44, 'c')}));
    EXPECT_EQ(IoResult, 0u);
}

TEST_F(StandardOutputTest, ConsoleFlushHandsOverAtOnce) {
    device.kind = OutputKind::Console;
    OutputBuffer out(device.Opener(), device.Writer());
    out.Write("ab");
    out.Flush();
    out.Flush();
    out.Write(std::string(200, 'x'));
    out.Flush();
    out.HandOver();
    EXPECT_EQ(device.accepted, (Pieces{"ab", std::string(128, 'x'), std::string(72, 'x')}));
}

TEST_F(StandardOutputTest, MissingOutputRecords105AndWritesNothing) {
    device.kind = OutputKind::Missing;
    OutputBuffer out(device.Opener(), device.Writer());
    out.Write("line");
    EXPECT_EQ(IoResult, 105u);
    IoResult = 0;
    out.Write("more");
    EXPECT_EQ(IoResult, 105u);
    IoResult = 0;
    out.HandOver();
    EXPECT_EQ(device.opened, 1);
    EXPECT_EQ(device.writes, 0);
    EXPECT_EQ(IoResult, 0u);
}

TEST_F(StandardOutputTest, RefusedBytesAreDroppedAndLaterWritesWaitForTheCheck) {
    device.refuseAt = 1;
    device.error = 232;
    OutputBuffer out(device.Opener(), device.Writer());
    out.Write(std::string(130, 'a'));
    EXPECT_EQ(IoResult, 232u);
    out.Write("b");
    out.HandOver();
    EXPECT_EQ(device.writes, 1);  // nothing more while the number waits for its check
    IoResult = 0;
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
    EXPECT_EQ(IoResult, 233u);
    IoResult = 0;
    out.HandOver();
    EXPECT_EQ(device.writes, 1);
}

// The clipboard text goes past the buffer in large pieces, after what the
// buffer holds; on a console in smaller ones that keep each double-byte
// character whole.
TEST_F(StandardOutputTest, WriteThroughHandsOverLargePiecesUncopied) {
    constexpr std::size_t kLarge = OutputBuffer::kLargestPiece;
    constexpr std::size_t kConsole = OutputBuffer::kLargestConsolePiece;
    // 日 is 93 FA: a lead byte at the end of a console piece waits for the next one.
    const std::string leadAtCut = std::string(kConsole - 1, 'a') + "\x93\xFA" + "b";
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
        {"ConsolePieces", OutputKind::Console, "", std::string(kConsole + 1, 'q'), {kConsole, 1}},
        {"ConsoleLeadByteAtCut", OutputKind::Console, "", leadAtCut, {kConsole - 1, 3}},
        {"ConsoleWholeCharactersBeforeCut", OutputKind::Console, "", leadsBeforeCut, {kConsole, 2}},
        {"ConsoleTrailByteLooksLikeLead",
         OutputKind::Console,
         "",
         std::string(kConsole - 2, 'a') + "\x93\x93" + "\x93\xFA",
         {kConsole, 2}},
    };
    for (const auto& c : cases) {
        device = {};
        device.kind = c.kind;
        OutputBuffer out(device.Opener(), device.Writer());
        out.Write(c.buffered);
        out.WriteThrough(c.bytes, ShiftJisLeadBytes());
        std::vector<std::size_t> sizes;
        for (const std::string& piece : device.accepted) {
            sizes.push_back(piece.size());
        }
        EXPECT_EQ(sizes, c.sizes) << c.name;
        EXPECT_EQ(device.Bytes(), c.buffered + c.bytes) << c.name;
        EXPECT_EQ(device.opened, 1) << c.name;
        EXPECT_EQ(IoResult, 0u) << c.name;
    }
}

TEST_F(StandardOutputTest, WriteThroughRecordsRefusalsAndMissingOutput) {
    const std::string text(3 * OutputBuffer::kLargestPiece, 't');
    device.refuseAt = 2;
    device.error = 232;
    OutputBuffer out(device.Opener(), device.Writer());
    out.WriteThrough(text, ShiftJisLeadBytes());
    EXPECT_EQ(IoResult, 232u);
    EXPECT_EQ(device.writes, 2);  // the rest of the text is dropped
    EXPECT_EQ(device.Bytes(), text.substr(0, OutputBuffer::kLargestPiece));

    IoResult = 0;
    recording::OutputDevice missing;
    missing.kind = OutputKind::Missing;
    OutputBuffer none(missing.Opener(), missing.Writer());
    none.WriteThrough({}, ShiftJisLeadBytes());
    EXPECT_EQ(missing.opened, 0);  // no text: the output is never opened
    EXPECT_EQ(IoResult, 0u);
    none.WriteThrough("x", ShiftJisLeadBytes());
    EXPECT_EQ(IoResult, 105u);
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
    for (const auto& c : kCases) {
        EXPECT_EQ(ReaderHasGone(c.error), c.gone) << c.error;
    }
}

}  // namespace
}  // namespace nuvo
