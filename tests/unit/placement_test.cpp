#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/messages.h"
#include "recording_clipboard.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_api.h"
#include "clipboard/fetch.h"

namespace nuvo {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using Calls = std::vector<std::string>;

// Runs place through the stand-in; returns the kind of the failure raised, or "".
std::string KindRaised(const recording::Script& script, const std::function<void()>& place) {
    recording::Reset(script);
    std::string kind;
    try {
        place();
    } catch (const Failure& failure) {
        kind = failure.kind;
    }
    FreeClipboard();
    return kind;
}

// Places text through the stand-in.
std::string Place(const recording::Script& script, std::string_view bytes) {
    TextPieces text;
    text.Append(bytes);
    return KindRaised(script, [&text] { PlaceOnClipboard(text); });
}

// The system's locale as CF_LOCALE, four bytes, least significant first.
const std::string kLocaleBytes = "\x11\x04\0\0"s;

TEST(Placement, SuccessMakesEachCallOnceInOrder) {
    static_assert(recording::kSystemLocale == 0x0411);
    EXPECT_EQ(Place({}, "a\r\n"), "");
    EXPECT_EQ(recording::Recorded().calls,
              (Calls{"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "GlobalLock",
                     "EmptyClipboard", "SetClipboardData 1", "GlobalUnlock", "GlobalAlloc 4",
                     "GlobalLock", "GlobalUnlock", "SetClipboardData 16", "CloseClipboard",
                     "DestroyOwnerWindow"}));
    EXPECT_EQ(recording::Recorded().blockBytes, "a\r\n\0"s);
    EXPECT_EQ(recording::Recorded().localeBytes, kLocaleBytes);
    EXPECT_EQ(recording::Recorded().liveBlocks, 0);
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

// A locale the system does not take changes nothing else: the text is placed,
// the run goes on as a success, and the locale's block is freed.
TEST(Placement, RefusedLocaleLeavesTheTextPlaced) {
    EXPECT_EQ(Place({.localeRefused = true}, "a\r\n"), "");
    EXPECT_EQ(recording::Recorded().blockBytes, "a\r\n\0"s);
    EXPECT_EQ(recording::Recorded().localeBytes, "");
    const Calls& calls = recording::Recorded().calls;
    EXPECT_EQ(Calls(calls.end() - 4, calls.end()),
              (Calls{"SetClipboardData 16", "GlobalFree", "CloseClipboard", "DestroyOwnerWindow"}));
    EXPECT_EQ(recording::Recorded().liveBlocks, 0);
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

TEST(Placement, BlockHoldsEveryByteAndOneZero) {
    const std::string big(TextPieces::kPieceSize * 2 + 3, 'q');
    for (const std::string& bytes : {""s, "a\0b\r\n"s, "\x93\xFA\x96\x7B\r\n"s, big}) {
        EXPECT_EQ(Place({}, bytes), "");
        EXPECT_EQ(recording::Recorded().calls[2],
                  "GlobalAlloc " + std::to_string(bytes.size() + 1));
        EXPECT_EQ(recording::Recorded().blockBytes, bytes + '\0');
    }
}

struct RefusalCase {
    const char* name;
    recording::Script script;
    const char* kind;
    Calls calls;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase kRefusals[] = {
    {"open_refused",
     {.openFails = true},
     "Exception",
     {"CreateOwnerWindow", "OpenClipboard", "DestroyOwnerWindow"}},
    {"no_owner_window", {.createWindowFails = true}, "Exception", {"CreateOwnerWindow"}},
    // nuvo opens once: a busy clipboard is the report at once.
    {"busy_open_is_not_tried_again",
     {.openFailures = 1},
     "Exception",
     {"CreateOwnerWindow", "OpenClipboard", "DestroyOwnerWindow"}},
    {"alloc_refused",
     {.allocFails = true},
     "EOutOfMemory",
     {"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "CloseClipboard",
      "DestroyOwnerWindow"}},
    {"lock_refused",
     {.lockFails = true},
     "EOutOfMemory",
     {"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "GlobalLock", "GlobalFree",
      "CloseClipboard", "DestroyOwnerWindow"}},
    {"failure_before_hand_over",
     {.emptyRaises = true},
     "EInOutError",
     {"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "GlobalLock", "EmptyClipboard",
      "GlobalUnlock", "GlobalFree", "CloseClipboard", "DestroyOwnerWindow"}},
    {"hand_over_refused",
     {.setDataFails = true},
     "EOutOfMemory",
     {"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "GlobalLock", "EmptyClipboard",
      "SetClipboardData 1", "GlobalUnlock", "GlobalFree", "CloseClipboard", "DestroyOwnerWindow"}},
};

class PlacementRefused : public testing::TestWithParam<RefusalCase> {};

TEST_P(PlacementRefused, CleansUpWhatItHoldsAndRaises) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(Place(c.script, "a\r\n"), c.kind);
    EXPECT_EQ(recording::Recorded().calls, c.calls);
    EXPECT_EQ(recording::Recorded().liveBlocks, 0);
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PlacementRefused, testing::ValuesIn(kRefusals),
                         [](const auto& row) { return std::string(row.param.name); });

// Placement allocates and locks twice, the text's block and then CF_LOCALE's:
// each refused in turn. The text's refused is exhausted memory with the
// clipboard untouched; CF_LOCALE's refused leaves the text placed, and the
// run a success.
TEST(Placement, EachAllocationAndLockRefusedInTurn) {
    for (int k = 1; k <= 2; ++k) {
        for (const bool lock : {false, true}) {
            SCOPED_TRACE((lock ? "lock " : "allocation ") + std::to_string(k));
            recording::Script script;
            (lock ? script.failingLock : script.failingAlloc) = k;
            EXPECT_EQ(Place(script, "a\r\n"), k == 1 ? "EOutOfMemory" : "");
            const recording::Log& log = recording::Recorded();
            EXPECT_EQ(log.blockBytes, k == 1 ? ""s : "a\r\n\0"s);
            EXPECT_EQ(log.localeBytes, "");
            const Calls& calls = log.calls;
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "EmptyClipboard"), k == 1 ? 0 : 1);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetClipboardData 16"), 0);
            EXPECT_EQ(log.liveBlocks, 0);
            EXPECT_EQ(log.liveWindows, 0);
        }
    }
}

// A picture's items (PNG, CF_DIBV5, CF_DIB): every block is made before the
// clipboard is emptied, so that one not had leaves the old content; a block
// the system refuses is a failure too, never a success with a part placed.
TEST(ItemPlacement, EachBlockNotHadOrRefusedIsAFailure) {
    const std::vector<TClipboard::Item> items = {{recording::kBlockFormats[0], "png"},
                                                 {sys::kDibV5Format, "v5"},
                                                 {sys::kDibFormat, "dib"}};
    const auto place = [&items](const recording::Script& script) {
        return KindRaised(script, [&items] { PlaceItemsOnClipboard(items); });
    };
    EXPECT_EQ(place({}), "");
    EXPECT_EQ(recording::Recorded().calls,
              (Calls{"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 3", "GlobalLock",
                     "GlobalUnlock", "GlobalAlloc 2", "GlobalLock", "GlobalUnlock", "GlobalAlloc 3",
                     "GlobalLock", "GlobalUnlock", "EmptyClipboard", "SetClipboardData 49413",
                     "SetClipboardData 17", "SetClipboardData 8", "CloseClipboard",
                     "DestroyOwnerWindow"}));
    for (int k = 1; k <= 3; ++k) {
        for (const bool lock : {false, true}) {
            SCOPED_TRACE((lock ? "lock " : "allocation ") + std::to_string(k));
            recording::Script script;
            (lock ? script.failingLock : script.failingAlloc) = k;
            EXPECT_EQ(place(script), "EOutOfMemory");
            const Calls& calls = recording::Recorded().calls;
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "EmptyClipboard"), 0);
            EXPECT_EQ(recording::Recorded().liveBlocks, 0);
            EXPECT_EQ(recording::Recorded().liveWindows, 0);
        }
    }
    EXPECT_EQ(place({.setDataFails = true}), "EOutOfMemory");
    const Calls& calls = recording::Recorded().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EmptyClipboard"), 1);
    EXPECT_EQ(recording::Recorded().liveBlocks, 0);
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

TEST(Placement, ClipboardCanBeUsedAgainAfterARefusal) {
    EXPECT_EQ(Place({.openFails = true}, "x"), "Exception");
    recording::Reset({});
    TextPieces text;
    text.Append("y");
    Clipboard().SetText(text);
    EXPECT_EQ(recording::Recorded().blockBytes, "y\0"s);
    FreeClipboard();
}

// Reading the clipboard's text: nothing on it changes, and the text up to its
// first zero is copied out and handed over once the clipboard is closed; in
// place, while it is open, only when no memory can be had for the copy.
struct ReadingCase {
    const char* name;
    unsigned format;
    recording::Script script;
    const char* kind;  // of the failure raised, or ""
    int uses;          // how often the text was handed over
    std::string text;
    Calls calls;
    bool noText = false;  // reading says that the clipboard holds no text
};

void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

constexpr unsigned kAnsi = sys::kTextFormat;
constexpr unsigned kWide = sys::kUnicodeTextFormat;

const Calls kOpen = {"CreateOwnerWindow", "OpenClipboard", "GetClipboardData 1"};
const Calls kOpenWide = {"CreateOwnerWindow", "OpenClipboard", "GetClipboardData 13"};
const Calls kClose = {"CloseClipboard", "DestroyOwnerWindow"};
const Calls kListed = {"IsClipboardFormatAvailable 1", "IsClipboardFormatAvailable 7",
                       "IsClipboardFormatAvailable 13"};

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// UTF-8 text gets its UTF-16 form beside the bytes, in the same open, after
// the CF_TEXT hand-over; any trouble with that second block leaves CF_TEXT
// alone and the run a success.
struct UnicodeCase {
    const char* name;
    std::string text;
    recording::Script script;
    const char* kind;     // of the failure raised, or ""
    std::string unicode;  // the CF_UNICODETEXT block as handed over; "" when none
    Calls calls;          // from the CF_TEXT hand-over to the close; none: not checked
};

void PrintTo(const UnicodeCase& c, std::ostream* os) { *os << c.name; }

const std::string kTokyo = "\xE6\x9D\xB1\xE4\xBA\xAC\r\n";  // 東京 CR LF in UTF-8
const std::string kTokyoWide = "\x71\x67\xAC\x4E\r\0\n\0\0\0"s;
const Calls kLocaleCalls = {"GlobalAlloc 4", "GlobalLock", "GlobalUnlock", "SetClipboardData 16"};
const std::string kLongAscii(TextPieces::kPieceSize * 2 + 5, 'a');

std::string WideAscii(const std::string& ascii) {
    std::string wide;
    for (char byte : ascii) {
        wide += byte;
        wide += '\0';
    }
    return wide;
}

const UnicodeCase kUnicodeForms[] = {
    {"utf8_text",
     kTokyo,
     {},
     "",
     kTokyoWide,
     Join({{"SetClipboardData 1", "GlobalAlloc 10", "GlobalLock", "GlobalUnlock",
            "SetClipboardData 13", "GlobalUnlock"},
           kLocaleCalls,
           kClose})},
    {"ascii_text_alone",
     "a\r\n",
     {},
     "",
     "",
     Join({{"SetClipboardData 1", "GlobalUnlock"}, kLocaleCalls, kClose})},
    {"shift_jis_text_alone",
     "\x93\x8C\x8B\x9E\r\n",
     {},
     "",
     "",
     Join({{"SetClipboardData 1", "GlobalUnlock"}, kLocaleCalls, kClose})},
    {"emoji_and_mark", "\xEF\xBB\xBF\xF0\x9F\x98\x80", {}, "", "\x3D\xD8\x00\xDE\0\0"s, {}},
    {"utf8_after_pieces_of_ascii",
     kLongAscii + "\xC3\xA9",
     {},
     "",
     WideAscii(kLongAscii) + "\xE9\0\0\0"s,
     {}},
    {"unicode_block_not_had",
     kTokyo,
     {.failingAlloc = 2},
     "",
     "",
     Join({{"SetClipboardData 1", "GlobalAlloc 10", "GlobalUnlock"}, kLocaleCalls, kClose})},
    {"unicode_block_not_locked",
     kTokyo,
     {.failingLock = 2},
     "",
     "",
     Join({{"SetClipboardData 1", "GlobalAlloc 10", "GlobalLock", "GlobalFree", "GlobalUnlock"},
           kLocaleCalls,
           kClose})},
    {"unicode_block_refused",
     kTokyo,
     {.unicodeRefused = true},
     "",
     "",
     Join({{"SetClipboardData 1", "GlobalAlloc 10", "GlobalLock", "GlobalUnlock",
            "SetClipboardData 13", "GlobalFree", "GlobalUnlock"},
           kLocaleCalls,
           kClose})},
    // The refused CF_TEXT hand-over is the failure it was; no Unicode form follows.
    {"text_hand_over_refused",
     kTokyo,
     {.setDataFails = true},
     "EOutOfMemory",
     "",
     Join({{"SetClipboardData 1", "GlobalUnlock", "GlobalFree"}, kClose})},
};

class UnicodePlacement : public testing::TestWithParam<UnicodeCase> {};

TEST_P(UnicodePlacement, BesideTheUnchangedBytesOrNotAtAll) {
    const UnicodeCase& c = GetParam();
    EXPECT_EQ(Place(c.script, c.text), c.kind);
    const recording::Log& log = recording::Recorded();
    if (*c.kind == '\0') {
        EXPECT_TRUE(log.blockBytes == c.text + '\0');
        EXPECT_EQ(log.localeBytes, kLocaleBytes);
    }
    EXPECT_TRUE(log.unicodeBytes == c.unicode);
    if (!c.calls.empty()) {
        const auto handOver = std::find(log.calls.begin(), log.calls.end(), "SetClipboardData 1");
        EXPECT_EQ(Calls(handOver, log.calls.end()), c.calls);
    }
    EXPECT_EQ(log.liveBlocks, 0);
    EXPECT_EQ(log.liveWindows, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, UnicodePlacement, testing::ValuesIn(kUnicodeForms),
                         [](const auto& row) { return std::string(row.param.name); });

// A megabyte and more of UTF-8 is decoded once into a block of one unit per
// byte, which is then cut to the form while still locked; where that block
// cannot be had, the form is counted and gets a block of its own size.
// Shift_JIS text of that size gets no such block.
std::string Repeated(std::string_view part, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += part;
    }
    return text;
}

struct LargeCase {
    const char* name;
    std::string text;
    recording::Script script;
    bool placed;  // whether CF_UNICODETEXT is handed over, the form of kLargeTokyo
    Calls calls;  // from the CF_TEXT hand-over to the locale's block
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

const std::string kLargeTokyo = Repeated(kTokyo, std::size_t{1} << 20);  // 2^17 times 8 bytes
const std::string kBound = "GlobalAlloc " + std::to_string(((1 << 20) + 1) * 2);
const std::string kExact = std::to_string(((1 << 19) + 1) * 2);  // 4 units per 8 bytes

// kLargeTokyo's form with its zero, as CF_UNICODETEXT bytes.
std::string LargeTokyoWide() {
    return Repeated(kTokyoWide.substr(0, kTokyoWide.size() - 2), std::size_t{1} << 20) + "\0\0"s;
}

const LargeCase kLargeForms[] = {
    {"decoded_once_and_cut",
     kLargeTokyo,
     {},
     true,
     {"SetClipboardData 1", kBound, "GlobalLock", "GlobalReAlloc " + kExact, "GlobalUnlock",
      "SetClipboardData 13", "GlobalUnlock"}},
    {"bound_not_had_then_counted",
     kLargeTokyo,
     {.failingAlloc = 2},
     true,
     {"SetClipboardData 1", kBound, "GlobalAlloc " + kExact, "GlobalLock", "GlobalUnlock",
      "SetClipboardData 13", "GlobalUnlock"}},
    {"ill_formed_at_the_very_end",
     kLargeTokyo + "\xE6\x9D",
     {},
     false,
     {"SetClipboardData 1", "GlobalAlloc " + std::to_string(((1 << 20) + 3) * 2), "GlobalLock",
      "GlobalUnlock", "GlobalFree", "GlobalUnlock"}},
    {"shift_jis_gets_no_bound",
     Repeated("\x93\x8C\x8B\x9E\r\n", std::size_t{1} << 20),
     {},
     false,
     {"SetClipboardData 1", "GlobalUnlock"}},
    {"ascii_then_shift_jis_gets_no_bound",
     std::string(std::size_t{1} << 20, 'a') + "\x93\x8C",
     {},
     false,
     {"SetClipboardData 1", "GlobalUnlock"}},
};

class LargeUnicodePlacement : public testing::TestWithParam<LargeCase> {};

TEST_P(LargeUnicodePlacement, OnePassIntoTheBoundOrCountedWhereItIsNotHad) {
    const LargeCase& c = GetParam();
    EXPECT_EQ(Place(c.script, c.text), "");
    const recording::Log& log = recording::Recorded();
    EXPECT_TRUE(log.blockBytes == c.text + '\0');
    EXPECT_TRUE(log.unicodeBytes == (c.placed ? LargeTokyoWide() : ""));
    const auto handOver = std::find(log.calls.begin(), log.calls.end(), "SetClipboardData 1");
    const auto locale = std::find(handOver, log.calls.end(), kLocaleCalls.front());
    EXPECT_EQ(Calls(handOver, locale), c.calls);
    EXPECT_EQ(log.liveBlocks, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LargeUnicodePlacement, testing::ValuesIn(kLargeForms),
                         [](const auto& row) { return std::string(row.param.name); });

// A block that cannot be cut where it lies goes whole: its form ends at the zero.
TEST(LargeUnicodePlacement, AnUncutBlockHoldsTheFormUpToItsZero) {
    EXPECT_EQ(Place({.reAllocFails = true}, kLargeTokyo), "");
    const std::string& wide = recording::Recorded().unicodeBytes;
    EXPECT_EQ(wide.size(), ((std::size_t{1} << 20) + 1) * 2);
    const std::string form = LargeTokyoWide();
    EXPECT_TRUE(wide.substr(0, form.size()) == form);
    EXPECT_EQ(recording::Recorded().liveBlocks, 0);
}

// What a one-shot read of the text may do besides reading.
struct ReadOptions {
    int busyRetries = 0;
    std::function<void()> answered;
};

// The one-shot read of a text through the fetch, as nuvop makes it: raises
// the failure of a failed fetch, hands the text to use (in place, with the
// clipboard open, when no copy can be had), and says whether there was one.
bool ReadClipboardText(unsigned format, const std::function<void(std::string_view text)>& use,
                       const ReadOptions& options = {}) {
    FetchRequest request;
    request.textFormat = format;
    request.busyRetries = options.busyRetries;
    FetchHooks hooks;
    hooks.answered = options.answered;
    hooks.inPlace = [&use](FetchedText& text) { text.Use(use); };
    FetchResult result = Fetch(Clipboard(), request, hooks);
    if (IsFetchFailure(result.outcome)) {
        throw FetchFailure(result.outcome, nullptr);
    }
    if (result.outcome != FetchOutcome::kText) {
        return false;
    }
    if (!result.usedInPlace) {
        result.text.Use(use);
    }
    return true;
}

Calls CopiedRead(std::size_t size) {
    return {"GlobalSize", "GlobalLock", "TakeMemory " + std::to_string(size), "GlobalUnlock"};
}
const Calls kUseCopy = {"use", "GiveBackMemory"};

const ReadingCase kReadings[] = {
    {"text_with_line_ends",
     kAnsi,
     {.textItem = "ab\r\n\x93\xFA\r\n\0"sv},
     "",
     1,
     "ab\r\n\x93\xFA\r\n",
     Join({kOpen, CopiedRead(8), kClose, kUseCopy})},
    {"up_to_the_first_zero",
     kAnsi,
     {.textItem = "a\0b\0"sv},
     "",
     1,
     "a",
     Join({kOpen, CopiedRead(1), kClose, kUseCopy})},
    // The block lies on a heap of exactly its size: a read past it is seen.
    {"block_without_zero",
     kAnsi,
     {.textItem = "xyz"sv},
     "",
     1,
     "xyz",
     Join({kOpen, CopiedRead(3), kClose, kUseCopy})},
    {"empty_text",
     kAnsi,
     {.textItem = "\0"sv},
     "",
     1,
     "",
     Join({kOpen, CopiedRead(0), kClose, kUseCopy})},
    {"no_text", kAnsi, {}, "", 0, "", Join({kOpen, kListed, kClose}), true},
    {"text_listed_but_not_delivered",
     kAnsi,
     {.textListed = true},
     "Exception",
     0,
     "",
     Join({kOpen, {"IsClipboardFormatAvailable 1"}, kClose})},
    {"empty_block", kAnsi, {.textItem = ""sv}, "", 0, "", Join({kOpen, {"GlobalSize"}, kClose})},
    {"open_refused",
     kAnsi,
     {.openFails = true},
     "Exception",
     0,
     "",
     {"CreateOwnerWindow", "OpenClipboard", "DestroyOwnerWindow"}},
    {"no_owner_window",
     kAnsi,
     {.createWindowFails = true},
     "Exception",
     0,
     "",
     {"CreateOwnerWindow"}},
    {"lock_refused",
     kAnsi,
     {.lockFails = true, .textItem = "a\0"sv},
     "EOutOfMemory",
     0,
     "",
     Join({kOpen, {"GlobalSize", "GlobalLock"}, kClose})},
    {"no_memory_for_the_copy",
     kAnsi,
     {.textItem = "abc\0"sv, .takeMemoryFails = true},
     "",
     1,
     "abc",
     Join({kOpen, {"GlobalSize", "GlobalLock", "TakeMemory 3", "use", "GlobalUnlock"}, kClose})},
    {"unicode_up_to_the_zero_unit",
     kWide,
     {.unicodeItem = "a\0\0\x30\0\0b\0"sv},
     "",
     1,
     "a\0\0\x30"s,
     Join({kOpenWide, CopiedRead(4), kClose, kUseCopy})},
    {"unicode_without_zero_and_odd_size",
     kWide,
     {.unicodeItem = "a\0b\0c"sv},
     "",
     1,
     "a\0b\0"s,
     Join({kOpenWide, CopiedRead(4), kClose, kUseCopy})},
    {"unicode_missing",
     kWide,
     {.textItem = "a\0"sv},
     "",
     0,
     "",
     Join({kOpenWide, {"IsClipboardFormatAvailable 13"}, kListed, kClose}),
     true},
    // Listed and not delivered beside a CF_TEXT item: that item decoded
    // through CF_LOCALE's code page, after the copy and the close.
    {"unicode_not_delivered_decoded_through_the_locale",
     kWide,
     {.textItem = "a\x93\xFA\0"sv, .unicodeListed = true, .localeItem = "\x11\x04\0\0"sv},
     "",
     1,
     "a\0\xFA\x93"s,
     Join({kOpenWide,
           {"IsClipboardFormatAvailable 13", "GetClipboardData 1", "GetClipboardData 16",
            "GlobalSize", "GlobalLock", "CodePageOfLocale 1041", "GlobalUnlock"},
           CopiedRead(3),
           kClose,
           {"DecodeAnsi 932 3"},
           kUseCopy})},
    {"unicode_not_delivered_without_a_locale_in_the_ansi_code_page",
     kWide,
     {.textItem = "a\x93\xFA\0"sv, .unicodeListed = true},
     "",
     1,
     "a\0\x93\0\xFA\0"s,
     Join({kOpenWide,
           {"IsClipboardFormatAvailable 13", "GetClipboardData 1", "GetClipboardData 16"},
           CopiedRead(3),
           kClose,
           {"DecodeAnsi 1252 3"},
           kUseCopy})},
    {"unicode_not_delivered_with_an_unknown_locale_in_the_ansi_code_page",
     kWide,
     {.textItem = "\x93\0"sv, .unicodeListed = true, .localeItem = "\x09\x04\0\0"sv},
     "",
     1,
     "\x93\0"s,
     Join({kOpenWide,
           {"IsClipboardFormatAvailable 13", "GetClipboardData 1", "GetClipboardData 16",
            "GlobalSize", "GlobalLock", "CodePageOfLocale 1033", "GlobalUnlock"},
           CopiedRead(1),
           kClose,
           {"DecodeAnsi 1252 1"},
           kUseCopy})},
    {"unicode_not_delivered_decoded_in_place_without_memory",
     kWide,
     {.textItem = "ab\0"sv, .takeMemoryFails = true, .unicodeListed = true},
     "",
     1,
     "a\0b\0"s,
     Join({kOpenWide,
           {"IsClipboardFormatAvailable 13", "GetClipboardData 1", "GetClipboardData 16",
            "GlobalSize", "GlobalLock", "TakeMemory 2", "DecodeAnsi 1252 2", "use", "GlobalUnlock"},
           kClose})},
    {"unicode_not_delivered_and_no_text",
     kWide,
     {.unicodeListed = true},
     "Exception",
     0,
     "",
     Join({kOpenWide, {"IsClipboardFormatAvailable 13", "GetClipboardData 1"}, kListed, kClose})},
    // A busy clipboard, as one-shot reading meets it: opened at the fourth try.
    {"busy_open_tried_again",
     kAnsi,
     {.openFailures = 3, .textItem = "a\0"sv},
     "",
     1,
     "a",
     Join({{"CreateOwnerWindow", "OpenClipboard", "Pause 20", "OpenClipboard", "Pause 20",
            "OpenClipboard", "Pause 20", "OpenClipboard", "GetClipboardData 1"},
           CopiedRead(1),
           kClose,
           kUseCopy})},
};

class Reading : public testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, CopiesTheTextOutClosesAndChangesNothing) {
    const ReadingCase& c = GetParam();
    recording::Reset(c.script);
    // A decoded text is never the block's own bytes.
    const bool inPlace = c.script.takeMemoryFails && !c.script.unicodeListed;
    int uses = 0;
    std::string text;
    std::string kind;
    bool found = false;
    try {
        found = ReadClipboardText(c.format,
                                  [&](std::string_view bytes) {
                                      ++uses;
                                      text = bytes;
                                      EXPECT_EQ(bytes.data() == recording::ItemBytes(c.format),
                                                inPlace);
                                      recording::Note("use");
                                  },
                                  {.busyRetries = c.script.openFailures > 0 ? kBusyRetries : 0,
                                   .answered = {}});
    } catch (const Failure& failure) {
        kind = failure.kind;
    }
    FreeClipboard();
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(found, c.kind[0] == '\0' && !c.noText);
    EXPECT_EQ(uses, c.uses);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(recording::Recorded().calls, c.calls);
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Reading, testing::ValuesIn(kReadings),
                         [](const auto& row) { return std::string(row.param.name); });

struct PieceCase {
    const char* name;
    std::string_view text;
    std::size_t limit;
    bool unicode;
    std::size_t length;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

// UTF-16LE: a high surrogate is D800-DBFF, so its second byte is D8-DB.
const PieceCase kPieces[] = {
    {"shorter_than_the_limit_whole", "abc", 4, false, 3},
    {"as_long_as_the_limit_whole", "abcd", 4, true, 4},
    {"bytes_cut_at_the_limit", "abcdef", 4, false, 4},
    {"bytes_cut_anywhere", "ab\x93\xFA", 3, false, 3},
    {"units_cut_at_a_whole_unit", "a\0b\0c\0"sv, 5, true, 4},
    {"high_surrogate_stays_with_its_pair", "a\0\x3D\xD8\x00\xDE"sv, 4, true, 2},
    {"low_surrogate_may_end_a_piece",
     "\x3D\xD8\x00\xDE"
     "a\0"sv,
     4, true, 4},
    {"byte_d8_in_ansi_text_is_no_surrogate",
     "a\xD8"
     "bc",
     2, false, 2},
};

class CopyPieces : public testing::TestWithParam<PieceCase> {};

TEST_P(CopyPieces, NeverSplitAUnitOrASurrogatePair) {
    const PieceCase& c = GetParam();
    EXPECT_EQ(CopyPieceLength(c.text, c.limit, c.unicode), c.length);
}

INSTANTIATE_TEST_SUITE_P(Table, CopyPieces, testing::ValuesIn(kPieces),
                         [](const auto& row) { return std::string(row.param.name); });

// A text longer than a piece goes out in pieces, in order, each given back
// after its use, all after the clipboard is closed.
TEST(Reading, ALongTextIsCopiedAndHandedOverInPieces) {
    constexpr std::size_t kPiece = TClipboard::kCopyPieceSize;
    std::string item(2 * kPiece + 3, 'x');
    for (std::size_t i = 0; i < item.size(); i += 4093) {
        item[i] = static_cast<char>('a' + i % 26);
    }
    item.push_back('\0');
    recording::Reset({.textItem = std::string_view(item)});
    std::string text;
    int uses = 0;
    ReadClipboardText(kAnsi, [&](std::string_view bytes) {
        ++uses;
        text += bytes;
        recording::Note("use");
    });
    FreeClipboard();
    item.pop_back();
    EXPECT_EQ(uses, 3);
    EXPECT_TRUE(text == item);
    const Calls copied = {"GlobalSize",
                          "GlobalLock",
                          "TakeMemory " + std::to_string(kPiece),
                          "TakeMemory " + std::to_string(kPiece),
                          "TakeMemory 3",
                          "GlobalUnlock"};
    EXPECT_EQ(recording::Recorded().calls,
              Join({kOpen, copied, kClose, kUseCopy, kUseCopy, kUseCopy}));
}

TEST(Reading, AFailureWhileTheTextIsUsedGivesTheCopyBack) {
    recording::Reset({.textItem = "a\0"sv});
    EXPECT_THROW(ReadClipboardText(kAnsi, [](std::string_view) { RaiseInOutError(112, nullptr); }),
                 Failure);
    FreeClipboard();
    EXPECT_EQ(recording::Recorded().calls,
              Join({kOpen, CopiedRead(1), kClose, {"GiveBackMemory"}}));
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

TEST(Reading, AFailureWhileTheBlockIsUsedInPlaceUnlocksAndCloses) {
    recording::Reset({.textItem = "a\0"sv, .takeMemoryFails = true});
    EXPECT_THROW(ReadClipboardText(kAnsi, [](std::string_view) { RaiseInOutError(112, nullptr); }),
                 Failure);
    FreeClipboard();
    EXPECT_EQ(recording::Recorded().calls,
              Join({kOpen, {"GlobalSize", "GlobalLock", "TakeMemory 1", "GlobalUnlock"}, kClose}));
}

// nuvop's reader that has gone ends the run from inside use: the end leaves
// the reading as a failure does, with the clipboard closed and its window
// gone before the top of the driver sees it.
TEST(Reading, AnEndWhileTheTextIsUsedLeavesNothingOpen) {
    const struct {
        const char* name;
        recording::Script script;
        std::vector<std::string> calls;
    } cases[] = {
        {"Copy", {.textItem = "a\0"sv}, Join({kOpen, CopiedRead(1), kClose, {"GiveBackMemory"}})},
        {"InPlace",
         {.textItem = "a\0"sv, .takeMemoryFails = true},
         Join({kOpen, {"GlobalSize", "GlobalLock", "TakeMemory 1", "GlobalUnlock"}, kClose})},
    };
    for (const auto& c : cases) {
        recording::Reset(c.script);
        bool ended = false;
        try {
            ReadClipboardText(kAnsi, [](std::string_view) { RaiseReaderGone(); });
        } catch (const Failure& failure) {
            ended = IsReaderGone(failure);
            EXPECT_EQ(recording::Recorded().liveWindows, 0) << c.name;
        }
        EXPECT_TRUE(ended) << c.name;
        FreeClipboard();
        EXPECT_EQ(recording::Recorded().calls, c.calls) << c.name;
    }
}

// A clipboard still busy after every retry is the busy report, never the
// report of a text that was not delivered; and the other way round.
TEST(Reading, BusyAndUndeliveredAreTwoReports) {
    const struct {
        const char* name;
        recording::Script script;
        MessageId message;
        int pauses;
    } table[] = {
        {"busy_to_the_end",
         {.openFailures = kBusyRetries + 1},
         kClipboardBusyMessage,
         kBusyRetries},
        {"listed_not_delivered", {.textListed = true}, kTextNotDeliveredMessage, 0},
        {"unicode_listed_not_delivered", {.unicodeListed = true}, kTextNotDeliveredMessage, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        recording::Reset(row.script);
        MessageId message = 0;
        try {
            ReadClipboardText(kWide, [](std::string_view) { recording::Note("use"); },
                              {.busyRetries = kBusyRetries, .answered = {}});
        } catch (const Failure& failure) {
            message = failure.message;
        }
        FreeClipboard();
        EXPECT_EQ(message, row.message);
        const Calls& calls = recording::Recorded().calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Pause " + std::to_string(kBusyRetryStep)),
                  row.pauses);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "use"), 0);
        EXPECT_EQ(recording::Recorded().liveWindows, 0);
    }
}

// The hook that ends the wait for a late renderer comes after the last
// request for data and before any use of the text, once, on every path.
TEST(Reading, AnsweredFollowsTheLastRequestForData) {
    const recording::Script scripts[] = {
        {.textItem = "ab\0"sv},
        {.textItem = "ab\0"sv, .unicodeListed = true, .localeItem = "\x11\x04\0\0"sv},
        {.textListed = true},
        {},
    };
    for (const recording::Script& script : scripts) {
        recording::Reset(script);
        try {
            ReadClipboardText(kWide, [](std::string_view) { recording::Note("use"); },
                              {.busyRetries = 0, .answered = [] { recording::Note("answered"); }});
        } catch (const Failure&) {
            recording::Note("raised");
        }
        FreeClipboard();
        const Calls& calls = recording::Recorded().calls;
        const auto answered = std::find(calls.begin(), calls.end(), "answered");
        ASSERT_NE(answered, calls.end());
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "answered"), 1);
        EXPECT_EQ(std::find_if(answered, calls.end(),
                               [](const std::string& call) {
                                   return call.starts_with("GetClipboardData");
                               }),
                  calls.end());
        EXPECT_LT(answered - calls.begin(),
                  std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
                      return call == "use" || call == "raised" || call == "CloseClipboard";
                  }) - calls.begin());
    }
}

// The system's conversion of a gigabyte fails: a long CF_TEXT item, a piece
// at a time, every double-byte or UTF-8 character whole across the copy's
// pieces and the decoder's.
TEST(Reading, AnUndeliveredUnicodeTextIsDecodedInWholeCharacters) {
    const struct {
        const char* name;
        std::string_view locale;
        std::string_view character;
        char16_t unit;
        std::size_t size;
    } table[] = {
        // Every pair starts at an odd byte: the even cuts of the pieces fall inside one.
        {"shift_jis_across_the_copy_pieces", "\x11\x04\0\0"sv, "\x93\xFA", 0x93FA,
         TClipboard::kCopyPieceSize + 5},
        {"utf8_across_the_decoded_pieces", "\xE9\xFD\0\0"sv, "\xE6\x97\xA5", 0xE003, 100000},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        std::string item = "a";
        while (item.size() < row.size) {
            item += row.character;
        }
        const std::size_t characters = (item.size() - 1) / row.character.size();
        item.push_back('\0');
        recording::Reset(
            {.textItem = std::string_view(item), .unicodeListed = true, .localeItem = row.locale});
        std::u16string text;
        std::size_t largest = 0;
        ReadClipboardText(kWide, [&](std::string_view bytes) {
            ASSERT_EQ(bytes.size() % 2, 0u);
            largest = std::max(largest, bytes.size() / 2);
            text.append(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
        });
        FreeClipboard();
        ASSERT_EQ(text.size(), characters + 1);
        EXPECT_EQ(text[0], u'a');
        EXPECT_EQ(std::count(text.begin(), text.end(), row.unit), static_cast<long>(characters));
        EXPECT_LE(largest, 32u * 1024);
    }
}

}  // namespace
}  // namespace nuvo
