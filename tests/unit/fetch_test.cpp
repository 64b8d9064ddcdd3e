// The one fetch beyond a text alone: what one open decides, which data it
// asks for, and what it says instead of raising.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/messages.h"
#include "clipboard/clipboard.h"
#include "clipboard/fetch.h"
#include "clipboard/file_list.h"
#include "recording_clipboard.h"

namespace nuvo {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using Calls = std::vector<std::string>;

const Calls kOpen = {"CreateOwnerWindow", "OpenClipboard"};
const Calls kClose = {"CloseClipboard", "DestroyOwnerWindow"};
const Calls kNoText = {"GetClipboardData 1", "IsClipboardFormatAvailable 1",
                       "IsClipboardFormatAvailable 7", "IsClipboardFormatAvailable 13"};
const Calls kCopied = {"GlobalSize", "GlobalLock", "GlobalUnlock"};

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A list of one ANSI name: the 20-byte header, then "C:\a", its zero and the list's.
const std::string kList = "\x14\0\0\0"s + std::string(16, '\0') + "C:\\a\0\0"s;

const PrivacyFormats kPrivacy = {recording::kMarkFormats[0], recording::kMarkFormats[1],
                                 recording::kMarkFormats[2], recording::kMarkFormats[3]};

struct FetchCase {
    const char* name;
    FetchRequest request;
    recording::Script script;
    FetchOutcome outcome;
    Calls calls;
};

void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

const FetchRequest kTextOrFiles = {.textFormat = sys::kTextFormat, .fileList = true};
const FetchRequest kWatched = {.textFormat = sys::kTextFormat, .privacy = &kPrivacy};

// Marks as the recording clipboard lists them; a permission holds a DWORD.
std::pair<unsigned, std::optional<std::string_view>> Mark(int index,
                                                          std::optional<std::string_view> value) {
    return {recording::kMarkFormats[index], value};
}

// The text "public", copied out (without its zero).
const Calls kPublicCopied = {"GetClipboardData 1", "GlobalSize", "GlobalLock", "TakeMemory 6",
                             "GlobalUnlock"};
const Calls kMarksAbsent = {"IsClipboardFormatAvailable 49409", "IsClipboardFormatAvailable 49410",
                            "IsClipboardFormatAvailable 49411", "IsClipboardFormatAvailable 49412"};

const FetchCase kFetches[] = {
    // No text: the file list in the same open, asked for only then.
    {"file_list_when_there_is_no_text",
     kTextOrFiles,
     {.fileListItem = std::string_view(kList)},
     FetchOutcome::kFileList,
     Join({kOpen, kNoText, {"GetClipboardData 15"}, kCopied, kClose})},
    {"text_wins_over_a_file_list",
     kTextOrFiles,
     {.textItem = "a\0"sv, .fileListItem = std::string_view(kList)},
     FetchOutcome::kText,
     Join({kOpen,
           {"GetClipboardData 1", "GlobalSize", "GlobalLock", "TakeMemory 1"},
           {"GlobalUnlock"},
           kClose})},
    {"neither_text_nor_files",
     kTextOrFiles,
     {},
     FetchOutcome::kNothing,
     Join({kOpen, kNoText, {"GetClipboardData 15", "IsClipboardFormatAvailable 15"}, kClose})},
    // A list promised and then declined is no busy clipboard.
    {"file_list_declined",
     kTextOrFiles,
     {.fileListListed = true},
     FetchOutcome::kFileListNotDelivered,
     Join({kOpen, kNoText, {"GetClipboardData 15", "IsClipboardFormatAvailable 15"}, kClose})},
    // A text declined is its own report; the file list is not asked for then.
    {"text_declined_asks_for_no_file_list",
     kTextOrFiles,
     {.textListed = true, .fileListItem = std::string_view(kList)},
     FetchOutcome::kTextNotDelivered,
     Join({kOpen, {"GetClipboardData 1", "IsClipboardFormatAvailable 1"}, kClose})},
    // The watch's fetch tries a busy clipboard once: the watch itself waits.
    {"busy_without_retries",
     kWatched,
     {.openFailures = 1, .textItem = "a\0"sv},
     FetchOutcome::kBusy,
     {"CreateOwnerWindow", "OpenClipboard", "DestroyOwnerWindow"}},
    {"formats_ask_for_no_data",
     {.textFormat = sys::kTextFormat, .fileList = true, .formats = true},
     {.textItem = "a\0"sv, .formats = {1, 15}},
     FetchOutcome::kFormats,
     Join({kOpen,
           {"EnumClipboardFormats 0", "EnumClipboardFormats 1", "EnumClipboardFormats 15"},
           kClose})},
    // The watch of formats lists none of private content.
    {"formats_of_private_content",
     {.formats = true, .privacy = &kPrivacy},
     {.textItem = "secret\0"sv, .registeredItems = {Mark(0, "\0"sv)}, .formats = {1, 49409}},
     FetchOutcome::kPrivate,
     Join({kOpen,
           {"IsClipboardFormatAvailable 49409", "IsClipboardFormatAvailable 49410"},
           kClose})},
    {"formats_of_watched_content",
     {.formats = true, .privacy = &kPrivacy},
     {.textItem = "a\0"sv, .formats = {1, 15}},
     FetchOutcome::kFormats,
     Join({kOpen,
           kMarksAbsent,
           {"EnumClipboardFormats 0", "EnumClipboardFormats 1", "EnumClipboardFormats 15"},
           kClose})},
    // Private content: the text is never asked for.
    {"excluded_from_monitors",
     kWatched,
     {.textItem = "secret\0"sv, .registeredItems = {Mark(0, "\0"sv)}},
     FetchOutcome::kPrivate,
     Join({kOpen,
           {"IsClipboardFormatAvailable 49409", "IsClipboardFormatAvailable 49410"},
           kClose})},
    {"ignored_by_viewers",
     kWatched,
     {.textItem = "secret\0"sv, .registeredItems = {Mark(1, std::nullopt)}},
     FetchOutcome::kPrivate,
     Join({kOpen,
           {"IsClipboardFormatAvailable 49409", "IsClipboardFormatAvailable 49410"},
           kClose})},
    {"history_refused",
     kWatched,
     {.textItem = "secret\0"sv, .registeredItems = {Mark(2, "\0\0\0\0"sv)}},
     FetchOutcome::kPrivate,
     Join({kOpen,
           {"IsClipboardFormatAvailable 49409", "IsClipboardFormatAvailable 49410",
            "IsClipboardFormatAvailable 49411", "GetClipboardData 49411", "GlobalSize",
            "GlobalLock", "GlobalUnlock", "IsClipboardFormatAvailable 49412"},
           kClose})},
    {"cloud_unreadable",
     kWatched,
     {.textItem = "secret\0"sv, .registeredItems = {Mark(3, "\1"sv)}},
     FetchOutcome::kPrivate,
     Join({kOpen,
           {"IsClipboardFormatAvailable 49409", "IsClipboardFormatAvailable 49410",
            "IsClipboardFormatAvailable 49411", "IsClipboardFormatAvailable 49412",
            "GetClipboardData 49412", "GlobalSize"},
           kClose})},
    {"both_permissions_allow",
     kWatched,
     {.textItem = "public\0"sv, .registeredItems = {Mark(2, "\1\0\0\0"sv), Mark(3, "\2\0\0\0"sv)}},
     FetchOutcome::kText,
     Join({kOpen,
           {"IsClipboardFormatAvailable 49409", "IsClipboardFormatAvailable 49410",
            "IsClipboardFormatAvailable 49411", "GetClipboardData 49411", "GlobalSize",
            "GlobalLock", "GlobalUnlock", "IsClipboardFormatAvailable 49412",
            "GetClipboardData 49412", "GlobalSize", "GlobalLock", "GlobalUnlock",
            "GetClipboardData 1", "GlobalSize", "GlobalLock", "TakeMemory 6", "GlobalUnlock"},
           kClose})},
    {"no_marks_at_all",
     kWatched,
     {.textItem = "public\0"sv},
     FetchOutcome::kText,
     Join({kOpen, kMarksAbsent, kPublicCopied, kClose})},
};

// The watch's fetch with the content last skipped as private: private
// content is described (its formats, its owner) without its text asked for;
// what is left of it once its owner has gone is private too.
int OwnerWindow = 0;
// Seen at 76: the fetches below see the clipboard at 77.
const PrivateContent kLastPrivate = {{1, recording::kMarkFormats[0]}, &OwnerWindow, 76};
// The same content seen before a copy had moved the number on.
const PrivateContent kLongAgo = {{1, recording::kMarkFormats[0]}, &OwnerWindow, 72};
const FetchRequest kWatchedAfterPrivate = {.textFormat = sys::kTextFormat,
                                           .privacy = &kPrivacy,
                                           .lastPrivate = &kLastPrivate};
const Calls kDescribed = {"EnumClipboardFormats 0", "EnumClipboardFormats 1", "GetClipboardOwner"};

const FetchCase kAfterPrivate[] = {
    {"private_content_described",
     kWatchedAfterPrivate,
     {.textItem = "secret\0"sv,
      .registeredItems = {Mark(0, std::nullopt)},
      .formats = {1, recording::kMarkFormats[0]},
      .clipboardOwner = &OwnerWindow},
     FetchOutcome::kPrivate,
     Join({kOpen,
           {"IsClipboardFormatAvailable 49409", "IsClipboardFormatAvailable 49410",
            "EnumClipboardFormats 0", "EnumClipboardFormats 1", "EnumClipboardFormats 49409",
            "GetClipboardOwner"},
           kClose})},
    {"left_once_its_owner_has_gone",
     kWatchedAfterPrivate,
     {.textItem = "secret\0"sv, .formats = {1}},
     FetchOutcome::kPrivate,
     Join({kOpen, kMarksAbsent, kDescribed, kClose})},
    {"owner_still_there_placed_it_anew",
     kWatchedAfterPrivate,
     {.textItem = "public\0"sv, .formats = {1}, .clipboardOwner = &OwnerWindow},
     FetchOutcome::kText,
     Join({kOpen, kMarksAbsent, kDescribed, kPublicCopied, kClose})},
    {"copied_by_a_program_gone_already",
     {.textFormat = sys::kTextFormat, .privacy = &kPrivacy, .lastPrivate = &kLongAgo},
     {.textItem = "public\0"sv, .formats = {1}},
     FetchOutcome::kText,
     Join({kOpen, kMarksAbsent, kDescribed, kPublicCopied, kClose})},
    {"another_program_copied",
     kWatchedAfterPrivate,
     {.textItem = "public\0"sv, .formats = {1, 13}},
     FetchOutcome::kText,
     Join({kOpen,
           kMarksAbsent,
           {"EnumClipboardFormats 0", "EnumClipboardFormats 1", "EnumClipboardFormats 13",
            "GetClipboardOwner", "GetClipboardData 1", "GlobalSize", "GlobalLock", "TakeMemory 6",
            "GlobalUnlock"},
           kClose})},
};

class Fetching : public testing::TestWithParam<FetchCase> {};

TEST_P(Fetching, OneOpenDecidesAndAsksOnlyForWhatItTakes) {
    const FetchCase& c = GetParam();
    recording::Script script = c.script;
    script.sequence = 77;
    recording::Reset(script);
    {
        const FetchResult result = Fetch(Clipboard(), c.request);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome != FetchOutcome::kBusy) {
            EXPECT_EQ(result.sequence, 77u);
        }
        if (c.outcome == FetchOutcome::kFileList) {
            EXPECT_EQ(ParseFileList(result.fileList).value_or(FileList{}).names,
                      std::vector<std::string>{"C:\\a"});
        }
        if (c.outcome == FetchOutcome::kPrivate && c.request.lastPrivate != nullptr) {
            // Described for the next change: an owner gone stays the owner.
            EXPECT_EQ(result.privateContent.formats, c.script.formats);
            EXPECT_EQ(result.privateContent.owner, c.script.clipboardOwner != nullptr
                                                       ? c.script.clipboardOwner
                                                       : c.request.lastPrivate->owner);
        }
        if (c.outcome == FetchOutcome::kFormats) {
            ASSERT_EQ(result.formats.size(), 2u);
            EXPECT_EQ(result.formats[1].format, 15u);
        }
    }
    FreeClipboard();
    Calls calls = recording::Recorded().calls;
    // The copy's memory, given back with the result, is no call of the fetch.
    std::erase(calls, "GiveBackMemory");
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Fetching, testing::ValuesIn(kFetches),
                         [](const auto& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(AfterPrivate, Fetching, testing::ValuesIn(kAfterPrivate),
                         [](const auto& row) { return std::string(row.param.name); });

// A block asked for by its choices in order: the first that the clipboard
// holds is copied whole, and only it is asked for.
const std::vector<BlockChoice> kPicture = {{.registeredName = "PNG"},
                                           {.standard = {sys::kDibV5Format, sys::kDibFormat}}};
const std::vector<BlockChoice> kHtml = {{.registeredName = "HTML Format"}};
constexpr unsigned kPng = recording::kBlockFormats[0];
constexpr unsigned kHtmlFormat = recording::kBlockFormats[1];

struct BlockCase {
    const char* name;
    std::vector<BlockChoice> choices;
    recording::Script script;
    FetchOutcome outcome;
    std::string block;   // what is copied out
    std::size_t choice;  // of which choice
    Calls calls;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

const BlockCase kBlocks[] = {
    // A block larger than its HTML is copied as it is, zero and all.
    {"html_whole",
     kHtml,
     {.registeredItems = {{kHtmlFormat, "StartHTML:0\r\n<b>\0\0\0"sv}}},
     FetchOutcome::kBlock,
     "StartHTML:0\r\n<b>\0\0\0"s,
     0,
     Join(
         {kOpen, {"IsClipboardFormatAvailable 49414", "GetClipboardData 49414"}, kCopied, kClose})},
    {"html_declined",
     kHtml,
     {.registeredItems = {{kHtmlFormat, std::nullopt}}},
     FetchOutcome::kBlockNotDelivered,
     "",
     0,
     Join({kOpen, {"IsClipboardFormatAvailable 49414", "GetClipboardData 49414"}, kClose})},
    {"no_html_asks_for_nothing",
     kHtml,
     {.textItem = "a\0"sv},
     FetchOutcome::kNothing,
     "",
     0,
     Join({kOpen, {"IsClipboardFormatAvailable 49414"}, kClose})},
    {"png_before_any_dib",
     kPicture,
     {.registeredItems = {{sys::kDibFormat, "dib"sv}, {kPng, "png"sv}},
      .formats = {sys::kDibFormat, kPng}},
     FetchOutcome::kBlock,
     "png",
     0,
     Join(
         {kOpen, {"IsClipboardFormatAvailable 49413", "GetClipboardData 49413"}, kCopied, kClose})},
    // The owner's own DIB comes before the one the system makes of it.
    {"dib_listed_first",
     kPicture,
     {.registeredItems = {{sys::kDibV5Format, "v5"sv}, {sys::kDibFormat, "dib"sv}},
      .formats = {sys::kDibFormat, sys::kDibV5Format}},
     FetchOutcome::kBlock,
     "dib",
     1,
     Join({kOpen,
           {"IsClipboardFormatAvailable 49413", "EnumClipboardFormats 0", "EnumClipboardFormats 8",
            "EnumClipboardFormats 17", "GetClipboardData 8"},
           kCopied,
           kClose})},
};

class BlockFetching : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockFetching, CopiesTheFirstChoiceHeld) {
    const BlockCase& c = GetParam();
    recording::Reset(c.script);
    {
        const FetchResult result = Fetch(Clipboard(), {.block = c.choices});
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.block, c.block);
        if (c.outcome == FetchOutcome::kBlock) {
            EXPECT_EQ(result.blockChoice, c.choice);
        }
    }
    FreeClipboard();
    EXPECT_EQ(recording::Recorded().calls, c.calls);
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BlockFetching, testing::ValuesIn(kBlocks),
                         [](const auto& row) { return std::string(row.param.name); });

// Each failed outcome is reported by its own text; the others are none.
TEST(FetchFailure, EachOutcomeItsOwnReport) {
    const struct {
        FetchOutcome outcome;
        const char* kind;
        MessageId message;
    } table[] = {
        {FetchOutcome::kBusy, "Exception", kClipboardBusyMessage},
        {FetchOutcome::kTextNotDelivered, "Exception", kTextNotDeliveredMessage},
        {FetchOutcome::kGivenUp, "Exception", kTextNotDeliveredMessage},
        {FetchOutcome::kFileListNotDelivered, "Exception", kFileListNotDeliveredMessage},
        {FetchOutcome::kBlockNotDelivered, "Exception", kDataNotDeliveredMessage},
        {FetchOutcome::kOutOfMemory, "EOutOfMemory", kOutOfMemoryMessage},
        {FetchOutcome::kNothing, nullptr, 0},
        {FetchOutcome::kText, nullptr, 0},
        {FetchOutcome::kPrivate, nullptr, 0},
    };
    for (const auto& row : table) {
        const Failure failure = FetchFailure(row.outcome, nullptr);
        EXPECT_EQ(IsFetchFailure(row.outcome), row.kind != nullptr);
        if (row.kind == nullptr) {
            EXPECT_EQ(failure.kind, nullptr);
            continue;
        }
        EXPECT_STREQ(failure.kind, row.kind);
        EXPECT_EQ(failure.message, row.message);
        EXPECT_FALSE(MessageText(failure.message).empty());
    }
}

// The watch tells a record's end and a repeat from what the fetch keeps of
// the text: its size, its last bytes, its pieces as they lay.
TEST(FetchedText, TellsItsSizeAndEndWithoutAnotherCopy) {
    std::string item(TClipboard::kCopyPieceSize + 5, 'x');
    item += "\r\n";
    item.push_back('\0');
    recording::Reset({.textItem = std::string_view(item)});
    {
        FetchResult result = Fetch(Clipboard(), {.textFormat = sys::kTextFormat});
        ASSERT_EQ(result.outcome, FetchOutcome::kText);
        EXPECT_EQ(result.text.Size(), item.size() - 1);
        EXPECT_EQ(result.text.Tail(), "xx\r\n");
        std::size_t visited = 0;
        int pieces = 0;
        result.text.Visit([&](std::string_view piece) {
            visited += piece.size();
            ++pieces;
        });
        EXPECT_EQ(visited, item.size() - 1);
        EXPECT_EQ(pieces, 2);
        // Each piece but the last is seen once used and then given back; the
        // last stays for a visit after the use, and goes with the text.
        std::size_t used = 0;
        std::vector<std::size_t> seen;
        result.text.Use([&](std::string_view piece) { used += piece.size(); },
                        [&](std::string_view piece) { seen.push_back(piece.size()); });
        EXPECT_EQ(used, visited);
        EXPECT_EQ(seen, std::vector<std::size_t>{TClipboard::kCopyPieceSize});
        const Calls& calls = recording::Recorded().calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "GiveBackMemory"), 1);
        std::size_t left = 0;
        result.text.Visit([&](std::string_view piece) { left += piece.size(); });
        EXPECT_EQ(left, 7u);
    }
    FreeClipboard();
    const Calls& calls = recording::Recorded().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GiveBackMemory"), 2);
}

}  // namespace
}  // namespace nuvo
