#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/standard_output.h"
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
    EXPECT_EQ(device.accepted,
              (Pieces{std::string(127, 'a') + "b", std::string(128, 'c'), std::string(128, 'c'),
                      std::string(44, 'c')}));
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
    EXPECT_EQ(device.accepted,
              (Pieces{"ab", std::string(128, 'x'), std::string(72, 'x')}));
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

}  // namespace
}  // namespace nuvo
