#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "recording_clipboard.h"
#include "clipboard/clipboard.h"
#include "clipboard/fetch.h"
#include "clipboard/file_list.h"

namespace nuvo {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// A DROPFILES header: names at start, wide as fWide (any value but 0 is true).
std::string Header(std::uint32_t start, std::uint32_t wide) {
    std::string header(kFileListHeaderSize, '\0');
    for (int i = 0; i < 4; ++i) {
        header[static_cast<std::size_t>(i)] = static_cast<char>(start >> (8 * i));
        header[static_cast<std::size_t>(16 + i)] = static_cast<char>(wide >> (8 * i));
    }
    return header;
}

std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

struct ListCase {
    const char* name;
    std::string block;
    bool readable;
    bool wide;
    std::vector<std::string> names;
};

const ListCase kLists[] = {
    {"wide_names_in_order",
     Header(20, 1) + Utf16(u"C:\\b.txt\0C:\\a 日本.txt\0\0"sv),
     true,
     true,
     {Utf16(u"C:\\b.txt"), Utf16(u"C:\\a 日本.txt")}},
    // The second byte of 表 is a backslash; names end at zero bytes alone.
    {"ansi_names_in_order",
     Header(20, 0) + "C:\\x\0C:\\\x95\x5c\\y.txt\0\0"s,
     true,
     false,
     {"C:\\x", "C:\\\x95\x5c\\y.txt"}},
    {"any_fwide_but_zero_is_wide",
     Header(20, 0x100) + Utf16(u"a\0\0"sv),
     true,
     true,
     {Utf16(u"a")}},
    // A zero byte pair at an odd offset is inside two units, not a zero unit.
    {"wide_zero_bytes_across_units",
     Header(20, 1) + Utf16(u"A\u0100B\0\0"sv),
     true,
     true,
     {Utf16(u"A\u0100B")}},
    {"names_after_a_longer_header", Header(24, 0) + "xxxx" + "n\0\0"s, true, false, {"n"}},
    {"wide_names_at_an_odd_offset",
     Header(21, 1) + "?" + Utf16(u"ab\0\0"sv),
     true,
     true,
     {Utf16(u"ab")}},
    {"empty_list", Header(20, 1) + "\0\0"s, true, true, {}},
    {"empty_name_ends_the_list", Header(20, 0) + "a\0\0b\0\0"s, true, false, {"a"}},
    // A block is often larger than what its program wrote into it.
    {"bytes_after_the_list_are_left_alone", Header(20, 0) + "a\0\0\xFF\xFF"s, true, false, {"a"}},
    // Only a faulty program makes these: no list to read, and nothing past
    // the block read to find one.
    {"list_without_its_last_zero", Header(20, 0) + "a\0b\0"s, false, false, {}},
    {"name_cut_by_the_block_end", Header(20, 0) + "a\0bc"s, false, false, {}},
    {"wide_list_without_its_last_zero", Header(20, 1) + Utf16(u"a\0"sv), false, true, {}},
    {"wide_name_cut_inside_a_unit", Header(20, 1) + Utf16(u"a\0bc"sv) + "d", false, true, {}},
    {"names_start_at_the_end", Header(20, 0), false, false, {}},
    {"names_start_past_the_end", Header(40, 0) + "a\0\0"s, false, false, {}},
    {"names_start_inside_the_header", Header(4, 0) + "a\0\0"s, false, false, {}},
    {"names_start_at_zero", Header(0, 0) + "a\0\0"s, false, false, {}},
    {"names_start_at_the_last_header_byte", Header(19, 0) + "a\0\0"s, false, false, {}},
    {"shorter_than_a_header", Header(20, 0).substr(0, 19), false, false, {}},
    {"empty_block", "", false, false, {}},
};

TEST(ParseFileList, NamesInOrderNeverPastTheBlock) {
    for (const ListCase& c : kLists) {
        // On a heap of exactly its size, so that the sanitizers see a read past it.
        const auto bytes = std::make_unique<char[]>(c.block.size());
        std::copy(c.block.begin(), c.block.end(), bytes.get());
        const std::optional<FileList> list = ParseFileList({bytes.get(), c.block.size()});
        ASSERT_EQ(list.has_value(), c.readable) << c.name;
        if (list) {
            EXPECT_EQ(list->wide, c.wide) << c.name;
            EXPECT_EQ(list->names, c.names) << c.name;
        }
    }
}

// A read of the file list alone through the fetch, as nuvop makes it when
// there is no text: raises the failure of a failed fetch, then uses the list.
bool ReadClipboardFiles(const std::function<void(const FileList& list)>& use) {
    FetchRequest request;
    request.fileList = true;
    const FetchResult result = Fetch(Clipboard(), request);
    if (IsFetchFailure(result.outcome)) {
        throw FetchFailure(result.outcome, nullptr);
    }
    if (result.outcome != FetchOutcome::kFileList) {
        return false;
    }
    use(ParseFileList(result.fileList).value_or(FileList{}));
    return true;
}

// Reading copies the block out and closes the clipboard before the names are used.
TEST(ReadClipboardFiles, CopiesTheListOutAndClosesFirst) {
    const std::string block = Header(20, 0) + "C:\\a\0C:\\b\0\0"s;
    struct Row {
        const char* name;
        recording::Script script;
        const char* kind;  // of the failure raised, or ""
        bool found;
        std::vector<std::string> names;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"list",
         {.fileListItem = block},
         "",
         true,
         {"C:\\a", "C:\\b"},
         {"CreateOwnerWindow", "OpenClipboard", "GetClipboardData 15", "GlobalSize", "GlobalLock",
          "GlobalUnlock", "CloseClipboard", "DestroyOwnerWindow", "use"}},
        {"no_list",
         {},
         "",
         false,
         {},
         {"CreateOwnerWindow", "OpenClipboard", "GetClipboardData 15",
          "IsClipboardFormatAvailable 15", "CloseClipboard", "DestroyOwnerWindow"}},
        {"empty_block",
         {.fileListItem = ""sv},
         "",
         true,
         {},
         {"CreateOwnerWindow", "OpenClipboard", "GetClipboardData 15", "GlobalSize",
          "CloseClipboard", "DestroyOwnerWindow", "use"}},
        {"listed_but_not_delivered",
         {.textListed = true},
         "Exception",
         false,
         {},
         {"CreateOwnerWindow", "OpenClipboard", "GetClipboardData 15",
          "IsClipboardFormatAvailable 15", "CloseClipboard", "DestroyOwnerWindow"}},
        {"lock_refused",
         {.lockFails = true, .fileListItem = block},
         "EOutOfMemory",
         false,
         {},
         {"CreateOwnerWindow", "OpenClipboard", "GetClipboardData 15", "GlobalSize", "GlobalLock",
          "CloseClipboard", "DestroyOwnerWindow"}},
        {"open_refused",
         {.openFails = true, .fileListItem = block},
         "Exception",
         false,
         {},
         {"CreateOwnerWindow", "OpenClipboard", "DestroyOwnerWindow"}},
    };
    for (const Row& row : rows) {
        recording::Reset(row.script);
        std::vector<std::string> names;
        bool found = false;
        std::string kind;
        try {
            found = ReadClipboardFiles([&](const FileList& list) {
                names = list.names;
                recording::Note("use");
            });
        } catch (const Failure& failure) {
            kind = failure.kind;
        }
        FreeClipboard();
        EXPECT_EQ(kind, row.kind) << row.name;
        EXPECT_EQ(found, row.found) << row.name;
        EXPECT_EQ(names, row.names) << row.name;
        EXPECT_EQ(recording::Recorded().calls, row.calls) << row.name;
        EXPECT_EQ(recording::Recorded().liveWindows, 0) << row.name;
    }
}

}  // namespace
}  // namespace nuvo
