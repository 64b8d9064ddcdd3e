#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command/help_screen.h"
#include "command/nuvop_help_screen.h"
#include "command_output_recorder.h"
#include "base/failure.h"

namespace nuvo {
namespace {

// Written by the build from the screens' lines (src/command/screen_texts.txt)
// with Python's cp932 codec, for a program file called nuvo.exe: the same
// texts, put together line by line apart from the code.
std::string Fixture(const char* name) {
    const std::string path = std::string(NUVO_FIXTURES "/help/") + name;
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
            bytes.append(buffer, n);
        }
        std::fclose(f);
    }
    EXPECT_FALSE(bytes.empty()) << "no fixture " << path;
    return bytes;
}

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(bytes.substr(start, end + 2 - start));
    }
    return lines;
}

// The fixture screen as a program file of another name shows it.
std::string ScreenFor(std::string bytes, std::string_view progName, std::string_view notice) {
    bytes.replace(bytes.find("nuvo [/?[?]]"), 4, progName);
    if (!notice.empty()) {
        bytes.insert(bytes.rfind("Copyright"), std::string(notice) + "\r\n");
    }
    return bytes;
}

class HelpScreenTest : public testing::Test {
protected:
    // Runs the screen into the device; the failure number it ended with, or 0.
    std::uint32_t Run(HelpRequest request, std::string_view argument0 = "C:\\bin\\nuvo.exe") {
        OutputBuffer out(device.Opener(), device.Writer());
        try {
            WriteHelpScreen(request, argument0, ShiftJisLeadBytes(), out);
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.kind, "EInOutError");
            EXPECT_EQ(out.Error(), 0u);
            return failure.number;
        }
        out.HandOver();
        return 0;
    }

    recording::OutputDevice device;
};

TEST_F(HelpScreenTest, ShortAndDetailedScreensMatchTheirBytes) {
    const std::string shortScreen = Fixture("short.txt");
    const std::string detailed = Fixture("detailed.txt");
    ASSERT_EQ(Lines(shortScreen).size(), 12u);
    ASSERT_EQ(Lines(detailed).size(), 16u);
    const struct {
        HelpRequest request;
        const std::string& screen;
    } table[] = {
        {1, shortScreen}, {2, shortScreen}, {6, shortScreen},
        {7, shortScreen}, {3, detailed},    {8, detailed},
    };
    for (const auto& row : table) {
        device = {};
        ASSERT_EQ(Run(row.request), 0u);
        EXPECT_EQ(device.Bytes(), row.screen) << "request " << row.request;
    }
}

TEST_F(HelpScreenTest, ProgramNameAndNameNotice) {
    const struct {
        const char* path;
        const char* progName;
        const char* notice;
    } cases[] = {
        {"C:\\bin\\nuvo.exe", "nuvo", ""},
        {"C:\\BIN\\NUVO.EXE", "NUVO", ""},
        {"nuvo.exe", "nuvo", ""},
        {"C:\\bin\\Bramit.Exe", "Bramit", " ( \"Bramit.Exe\" was old name )"},
        {"C:\\bin\\copy2.exe", "copy2", " ( \"copy2.exe\" is not original name )"},
        {"C:\\bin\\nuvo.old.exe", "nuvo.old", " ( \"nuvo.old.exe\" is not original name )"},
        {"C:\\bin\\nuvo", "nuvo", " ( \"nuvo\" is not original name )"},
        {"C:\\dir.d\\nuvo", "nuvo", " ( \"nuvo\" is not original name )"},
        // 表示.exe: the 5C of 表 is no separator
        {"C:\\bin\\\x95\\\x8E\xA6.exe", "\x95\\\x8E\xA6",
         " ( \"\x95\\\x8E\xA6.exe\" is not original name )"},
        // a folder 表 before the real separator
        {"C:\\\x95\\\\nuvo.exe", "nuvo", ""},
        {"D:nuvo.exe", "nuvo", ""},
        {"C:/bin/nuvo.exe", "/bin/nuvo", " ( \"/bin/nuvo.exe\" is not original name )"},
        {"C:\\bin\\.exe", "", " ( \".exe\" is not original name )"},
    };
    const std::string shortScreen = Fixture("short.txt");
    for (const auto& c : cases) {
        device = {};
        ASSERT_EQ(Run(kShortSwitch, c.path), 0u);
        EXPECT_EQ(ProgramBaseName(c.path, ShiftJisLeadBytes()), c.progName) << c.path;
        EXPECT_EQ(NameNotice(c.path, ShiftJisLeadBytes()), c.notice) << c.path;
        EXPECT_EQ(device.Bytes(), ScreenFor(shortScreen, c.progName, c.notice)) << c.path;
    }
}

// On a console every line end and extra flush hands over what was written
// since the last one; a file gets whole buffers and the rest at the end.
TEST_F(HelpScreenTest, HandOversFollowTheFlushes) {
    device.kind = OutputKind::Console;
    ASSERT_EQ(Run(kShortSwitch), 0u);
    // The version line and the closing line are handed over in two pieces.
    const std::string_view splitAfter[] = {"\"nuvo.exe\" for command-prompt of WindowsXP",
                                           "Copyright (C) 2026"};
    std::vector<std::string> expected;
    for (const std::string& line : Lines(Fixture("short.txt"))) {
        expected.push_back(line);
        for (const std::string_view piece : splitAfter) {
            if (line.rfind(piece, 0) == 0) {
                expected.back() = piece;
                expected.push_back(line.substr(piece.size()));
            }
        }
    }
    EXPECT_EQ(device.accepted, expected);

    device = {};
    ASSERT_EQ(Run(kDetailedWord), 0u);
    const std::size_t size = Fixture("detailed.txt").size();
    ASSERT_EQ(device.accepted.size(), (size + 127) / 128);
    for (std::size_t i = 0; i + 1 < device.accepted.size(); ++i) {
        EXPECT_EQ(device.accepted[i].size(), 128u);
    }
}

TEST_F(HelpScreenTest, RefusedWriteEndsTheScreenAtTheNextCheck) {
    const std::vector<std::string> lines = Lines(Fixture("short.txt"));
    const struct {
        const char* name;
        OutputKind kind;
        std::size_t refuseAt;
        std::size_t writesMade;  // nothing is offered after the refusal
        std::string acceptedBytes;
    } cases[] = {
        {"ConsoleFirstLine", OutputKind::Console, 1, 1, ""},
        {"ConsoleThirdLine", OutputKind::Console, 3, 3, lines[0] + lines[1]},
        // the 11th hand-over is the version line's first piece: its extra flush checks
        {"ConsoleVersionPiece", OutputKind::Console, 11, 11,
         [&] {
             std::string s;
             for (std::size_t i = 0; i < 10; ++i)
                 s += lines[i];
             return s;
         }()},
        {"FileFirstBuffer", OutputKind::FileOrPipe, 1, 1, ""},
        {"FileSecondBuffer", OutputKind::FileOrPipe, 2, 2, Fixture("short.txt").substr(0, 128)},
    };
    for (const auto& c : cases) {
        device = {};
        device.kind = c.kind;
        device.refuseAt = c.refuseAt;
        device.error = 233;
        EXPECT_EQ(Run(kShortSwitch), 233u) << c.name;
        EXPECT_EQ(device.writes, static_cast<int>(c.writesMade)) << c.name;
        EXPECT_EQ(device.Bytes(), c.acceptedBytes) << c.name;
    }
}

// nuvop.exe: one screen for every request, the same flushes and notice rules.
TEST_F(HelpScreenTest, NuvopScreenMatchesItsBytesAndNamesItsFile) {
    const std::string screen = Fixture("nuvop.txt");
    ASSERT_EQ(Lines(screen).size(), 23u);
    const struct {
        const char* path;
        const char* progName;
        const char* notice;
    } cases[] = {
        {"C:\\bin\\nuvop.exe", "nuvop", ""},
        {"C:\\BIN\\NUVOP.EXE", "NUVOP", ""},
        {"C:\\bin\\nuvo.exe", "nuvo", " ( \"nuvo.exe\" is not original name )"},
        {"C:\\bin\\Bramit.Exe", "Bramit", " ( \"Bramit.Exe\" is not original name )"},
        {"C:\\bin\\paste.exe", "paste", " ( \"paste.exe\" is not original name )"},
        // 表示.exe: the 5C of 表 is no separator
        {"C:\\bin\\\x95\\\x8E\xA6.exe", "\x95\\\x8E\xA6",
         " ( \"\x95\\\x8E\xA6.exe\" is not original name )"},
    };
    for (const auto& c : cases) {
        device = {};
        device.kind = OutputKind::Console;
        OutputBuffer out(device.Opener(), device.Writer());
        WriteNuvopHelpScreen(c.path, ShiftJisLeadBytes(), out);
        std::string expected = screen;
        expected.replace(expected.find("nuvop [/?]"), 5, c.progName);
        if (*c.notice != '\0') {
            expected.insert(expected.rfind("Copyright"), std::string(c.notice) + "\r\n");
        }
        EXPECT_EQ(device.Bytes(), expected) << c.path;
        // Every line is handed over on its own; the version and closing lines
        // in two pieces.
        EXPECT_EQ(device.accepted.size(), Lines(expected).size() + 2) << c.path;
        EXPECT_EQ(device.accepted[21], "\"nuvop.exe\" for command-prompt of WindowsXP") << c.path;
    }
}

// A name with characters the ANSI code page lacks (한국.exe, "??.exe" in
// its ANSI form): a console gets the program's Unicode name where the
// screen shows it, in the usage line and the notice; a file or a pipe gets
// the screen's bytes as before, and so does a console with no Unicode name.
TEST(NuvopHelpScreen, ConsoleShowsTheUnicodeName) {
    const std::string screen = Fixture("nuvop.txt");
    std::string ansi = screen;
    ansi.replace(ansi.find("nuvop [/?]"), 5, "??");
    ansi.insert(ansi.rfind("Copyright"), " ( \"??.exe\" is not original name )\r\n");
    std::string unicode = screen;
    unicode.replace(unicode.find("nuvop [/?]"), 5, "<units:\xED\x95\x9C\xEA\xB5\xAD>");
    unicode.insert(unicode.rfind("Copyright"),
                   " ( \"<units:\xED\x95\x9C\xEA\xB5\xAD.exe>\" is not original name )\r\n");
    const struct {
        OutputKind kind;
        std::u16string_view units;
        const std::string& expected;
    } cases[] = {
        {OutputKind::Console, u"C:\\bin\\\uD55C\uAD6D.exe", unicode},
        {OutputKind::FileOrPipe, u"C:\\bin\\\uD55C\uAD6D.exe", ansi},
        {OutputKind::Console, u"", ansi},
    };
    for (const auto& c : cases) {
        recording::OutputDevice device;
        device.kind = c.kind;
        OutputBuffer out(device.Opener(), device.Writer(), device.UnitWriter());
        WriteNuvopHelpScreen("C:\\bin\\??.exe", ShiftJisLeadBytes(), out, c.units);
        out.HandOver();
        EXPECT_EQ(device.Bytes(), c.expected) << static_cast<int>(c.kind);
    }
}

TEST_F(HelpScreenTest, NuvopScreenStopsAtARefusedWrite) {
    for (const OutputKind kind : {OutputKind::Console, OutputKind::FileOrPipe}) {
        device = {};
        device.kind = kind;
        device.refuseAt = 2;
        OutputBuffer out(device.Opener(), device.Writer());
        try {
            WriteNuvopHelpScreen("C:\\nuvop.exe", ShiftJisLeadBytes(), out);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number, 233u);
        }
        out.HandOver();
        EXPECT_EQ(device.writes, 2);
        EXPECT_EQ(device.Bytes(),
                  kind == OutputKind::Console ? "\r\n" : Fixture("nuvop.txt").substr(0, 128));
    }
    device = {};
    device.kind = OutputKind::Missing;
    OutputBuffer out(device.Opener(), device.Writer());
    EXPECT_THROW(WriteNuvopHelpScreen("nuvop.exe", ShiftJisLeadBytes(), out), Failure);
    EXPECT_EQ(device.writes, 0);
}

TEST_F(HelpScreenTest, MissingOutputFailsAtTheFirstLineWithNothingWritten) {
    device.kind = OutputKind::Missing;
    EXPECT_EQ(Run(kDetailedPrefix), 105u);
    EXPECT_EQ(device.opened, 1);
    EXPECT_EQ(device.writes, 0);
}

}  // namespace
}  // namespace nuvo
