/*
 * Checks how a clipboard format is written as a line of text and how the list of formats is
 * fetched. The first half is a table of inputs passed straight to FormatLine. The second half
 * loads each row's script into the recording clipboard, runs a Fetch that requests the formats
 * alone, and compares both the returned list and the log of clipboard calls in exact order. The
 * script has to be set before the fetch, and the log is read after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_clipboard.h"
#include "clipboard/clipboard.h"
#include "clipboard/fetch.h"
#include "clipboard/format_names.h"

namespace nuvo {
namespace {

struct LineCase {
    const char* name;
    unsigned format;
    std::u16string registeredName;
    std::u16string line;
};

// A number without a name stands alone, with no trailing space. A standard name beats a registered
// one, so 13 with "Other" still gives CF_UNICODETEXT. Numbers come out in decimal: 0xC00A is 12 ×
// 4096 + 10 = 49162.
const LineCase kLines[] = {
    {"first_standard", 1, u"", u"1 CF_TEXT"},
    {"file_list", 15, u"", u"15 CF_HDROP"},
    {"last_of_the_numbered_run", 17, u"", u"17 CF_DIBV5"},
    {"display_format", 0x8E, u"", u"142 CF_DSPENHMETAFILE"},
    {"standard_name_wins", 13, u"Other", u"13 CF_UNICODETEXT"},
    {"gap_in_the_standard_numbers", 18, u"", u"18"},
    {"private_format_has_no_name", 0x0200, u"", u"512"},
    {"registered", 0xC00A, u"HTML Format", u"49162 HTML Format"},
    {"registered_outside_ascii", 0xFFFF, u"名前 é", u"65535 名前 é"},
    {"registered_without_a_name", 0xC000, u"", u"49152"},
    {"zero", 0, u"", u"0"},
};

TEST(FormatLine, NumberThenName) {
    for (const LineCase& c : kLines) {
        EXPECT_EQ(FormatLine(c.format, c.registeredName), c.line) << c.name;
    }
}

// The list names every format in the clipboard's order and asks for no data,
// so that no owner is made to render what it only promised.
TEST(ClipboardFormats, ListsInOrderWithoutAskingForData) {
    struct Row {
        const char* name;
        recording::Script script;
        std::vector<std::pair<unsigned, std::u16string>> formats;
        std::vector<std::string> calls;
    };
    const std::u16string longest(255, u'n');
    // Each EnumClipboardFormats call carries the format before it, 0 at the start, so four formats
    // take five calls. Names are looked up for 0xC010 and 0x0200, but not for the standard 15 and
    // 1.
    const Row rows[] = {
        {"empty",
         {},
         {},
         {"CreateOwnerWindow", "OpenClipboard", "EnumClipboardFormats 0", "CloseClipboard",
          "DestroyOwnerWindow"}},
        {"standard_and_registered",
         {.formats = {15, 0xC010, 1, 0x0200}, .formatNames = {{0xC010, u"Shell IDList Array"}}},
         {{15, u""}, {0xC010, u"Shell IDList Array"}, {1, u""}, {0x0200, u""}},
         {"CreateOwnerWindow", "OpenClipboard", "EnumClipboardFormats 0", "EnumClipboardFormats 15",
          "GetRegisteredFormatName 49168", "EnumClipboardFormats 49168", "EnumClipboardFormats 1",
          "GetRegisteredFormatName 512", "EnumClipboardFormats 512", "CloseClipboard",
          "DestroyOwnerWindow"}},
        // Atom names run to 255 characters; the name is taken whole.
        {"longest_name",
         {.formats = {0xC001}, .formatNames = {{0xC001, longest}}},
         {{0xC001, longest}},
         {"CreateOwnerWindow", "OpenClipboard", "EnumClipboardFormats 0",
          "GetRegisteredFormatName 49153", "EnumClipboardFormats 49153", "CloseClipboard",
          "DestroyOwnerWindow"}},
    };
    for (const Row& row : rows) {
        recording::Reset(row.script);
        const std::vector<ClipboardFormat> formats = Fetch(Clipboard(), {.formats = true}).formats;
        FreeClipboard();
        // Stops here on a length mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(formats.size(), row.formats.size()) << row.name;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            EXPECT_EQ(formats[i].format, row.formats[i].first) << row.name << " " << i;
            EXPECT_EQ(formats[i].registeredName, row.formats[i].second) << row.name << " " << i;
        }
        EXPECT_EQ(recording::Recorded().calls, row.calls) << row.name;
    }
}

}  // namespace
}  // namespace nuvo
