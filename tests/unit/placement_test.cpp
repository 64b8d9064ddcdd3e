#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "recording_clipboard.h"
#include "transfer/clipboard.h"

namespace nuvo {
namespace {

using namespace std::string_literals;
using Calls = std::vector<std::string>;

// Places text through the stand-in; returns the kind of the failure raised, or "".
std::string Place(const recording::Script& script, std::string_view bytes) {
    recording::Reset(script);
    TextPieces text;
    text.Append(bytes);
    std::string kind;
    try {
        PlaceOnClipboard(text);
    } catch (const Failure& failure) {
        kind = failure.kind;
    }
    FreeClipboard();
    return kind;
}

TEST(Placement, SuccessMakesEachCallOnceInOrder) {
    EXPECT_EQ(Place({}, "a\r\n"), "");
    EXPECT_EQ(recording::Recorded().calls,
              (Calls{"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "GlobalLock",
                     "EmptyClipboard", "SetClipboardData 1", "GlobalUnlock", "CloseClipboard",
                     "DestroyOwnerWindow"}));
    EXPECT_EQ(recording::Recorded().blockBytes, "a\r\n\0"s);
    EXPECT_EQ(recording::Recorded().liveBlocks, 0);
    EXPECT_EQ(recording::Recorded().liveWindows, 0);
}

TEST(Placement, BlockHoldsEveryByteAndOneZero) {
    const std::string big(TextPieces::kPieceSize * 2 + 3, 'q');
    for (const std::string& bytes : {""s, "a\0b\r\n"s, "\x93\xFA\x96\x7B\r\n"s, big}) {
        EXPECT_EQ(Place({}, bytes), "");
        EXPECT_EQ(recording::Recorded().calls[2], "GlobalAlloc " + std::to_string(bytes.size() + 1));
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
    {"open_refused", {.openFails = true}, "Exception",
     {"CreateOwnerWindow", "OpenClipboard", "DestroyOwnerWindow"}},
    {"no_owner_window", {.createWindowFails = true}, "Exception", {"CreateOwnerWindow"}},
    {"alloc_refused", {.allocFails = true}, "EOutOfMemory",
     {"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "CloseClipboard", "DestroyOwnerWindow"}},
    {"lock_refused", {.lockFails = true}, "EOutOfMemory",
     {"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "GlobalLock", "GlobalFree",
      "CloseClipboard", "DestroyOwnerWindow"}},
    {"failure_before_hand_over", {.emptyRaises = true}, "EInOutError",
     {"CreateOwnerWindow", "OpenClipboard", "GlobalAlloc 4", "GlobalLock", "EmptyClipboard",
      "GlobalUnlock", "GlobalFree", "CloseClipboard", "DestroyOwnerWindow"}},
    {"hand_over_refused", {.setDataFails = true}, "EOutOfMemory",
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
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Placement, ClipboardCanBeUsedAgainAfterARefusal) {
    EXPECT_EQ(Place({.openFails = true}, "x"), "Exception");
    recording::Reset({});
    TextPieces text;
    text.Append("y");
    Clipboard().SetText(text);
    EXPECT_EQ(recording::Recorded().blockBytes, "y\0"s);
    FreeClipboard();
}

}  // namespace
}  // namespace nuvo
