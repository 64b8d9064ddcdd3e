/*
 * Checks the text store that keeps captured input in separately allocated pieces, and its use by
 * CaptureInput. Bytes enter through Append, or through Reserve, a direct write and Advance; they
 * leave through Joined, which copies, or Drain, which hands over each piece and empties the text.
 * The first tests compare bytes and piece sizes, since a piece may end short when the room asked
 * for does not fit. The FailingPieceMemory tests swap the global PieceAllocator for one that
 * counts and can refuse, to show that no piece leaks when memory runs out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/messages.h"
#include "capture/capture.h"
#include "capture/input_reader.h"
#include "text/text_pieces.h"

namespace nuvo {
namespace {

// The i / 251 term shifts the 256-byte cycle of i * 7, so that bytes lost or moved by a whole
// cycle show: byte 0 is 0, but byte 256 is 1793 modulo 256, which is 1.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    return bytes;
}

TEST(TextPieces, KeepsEveryByteAcrossPieceBoundaries) {
    const std::string expected = Pattern(TextPieces::kPieceSize * 2 + 12345);
    // 1000003 is odd, so its appends end away from round offsets, while the other two are powers
    // of two.
    for (std::size_t chunk : {std::size_t{1} << 20, std::size_t{1000003}, std::size_t{65536}}) {
        TextPieces text;
        for (std::size_t at = 0; at < expected.size(); at += chunk) {
            text.Append(std::string_view(expected).substr(at, chunk));
        }
        ASSERT_EQ(text.Size(), expected.size());
        EXPECT_EQ(text.Joined(), expected);
    }
}

TEST(TextPieces, DrainHandsOverThePiecesInOrderAndEmptiesTheText) {
    const std::string expected = Pattern(TextPieces::kPieceSize * 3 + 10);
    TextPieces text;
    text.Append(expected);
    std::vector<std::size_t> sizes;
    std::string drained;
    // The bytes are copied inside the callback because the pieces have been released by the time
    // Drain returns.
    text.Drain([&](std::string_view piece) {
        sizes.push_back(piece.size());
        drained.append(piece);
    });
    EXPECT_EQ(drained, expected);
    EXPECT_EQ(sizes.front(), TextPieces::kFirstPieceSize);
    EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), TextPieces::kPieceSize)
        << "pieces grow to their full size and no further";
    EXPECT_TRUE(text.Empty());
    text.Append("again");
    EXPECT_EQ(text.Joined(), "again");
}

TEST(TextPieces, ClearThenAppendReplacesTheText) {
    TextPieces text;
    text.Append(Pattern(TextPieces::kPieceSize * 3));
    text.Clear();
    EXPECT_TRUE(text.Empty());
    text.Append("last");
    EXPECT_EQ(text.Joined(), "last");
    // Discard must also cope with a text that Clear has just emptied.
    text.Clear();
    text.Discard();
    EXPECT_EQ(text.Joined(), "");
}

// What Drain hands over: the size of each piece and all the bytes.
struct Drained {
    std::vector<std::size_t> sizes;
    std::string bytes;
};

// Empties the text, so Size and Joined have to be checked before this is called.
Drained DrainAll(TextPieces& text) {
    Drained drained;
    text.Drain([&drained](std::string_view piece) {
        drained.sizes.push_back(piece.size());
        drained.bytes.append(piece);
    });
    return drained;
}

struct ReserveCase {
    const char* name;
    std::size_t before;  // bytes appended first
    std::size_t asked;   // the room reserved, all of it written
    std::size_t kept;    // the part of it the text takes
    // The expected piece sizes, counting the three bytes of "end" that the test appends last.
    std::vector<std::size_t> pieces;
};

void PrintTo(const ReserveCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t kFirst = TextPieces::kFirstPieceSize;

// With kFirst - 10 bytes in the first piece, a request for 10 still fits, and "end" opens the
// second piece. With kFirst - 9 only 9 are left, so the request moves on: the first piece stays at
// kFirst - 9 and the second holds 10 + 3 = 13.
const ReserveCase kReserveCases[] = {
    {"fresh_text", 0, 160, 20, {23}},
    {"room_exactly_met", kFirst - 10, 10, 10, {kFirst, 3}},
    {"room_short_by_one", kFirst - 9, 10, 10, {kFirst - 9, 13}},
    {"moved_on_and_kept_nothing", kFirst - 100, 160, 0, {kFirst - 100, 3}},
    {"full_piece", kFirst, 1, 1, {kFirst, 4}},
};

class Reserve : public testing::TestWithParam<ReserveCase> {};

TEST_P(Reserve, MovesOnOnlyWhenThePieceIsShortOfRoomAndKeepsOnlyWhatIsAdvancedOver) {
    const ReserveCase& c = GetParam();
    const std::string before = Pattern(c.before);
    TextPieces text;
    text.Append(before);
    char* at = text.Reserve(c.asked);
    ASSERT_GE(text.Room(), c.asked);
    // Written beyond what is kept, as the fixed-size moves do; the Append
    // that follows writes over it.
    std::memset(at, 'k', c.asked);
    // Advance takes the address just past the last byte kept, not a count; passing at itself keeps
    // nothing.
    text.Advance(at + c.kept);
    text.Append("end");
    EXPECT_EQ(text.Size(), c.before + c.kept + 3);
    const std::string expected = before + std::string(c.kept, 'k') + "end";
    EXPECT_EQ(text.Joined(), expected);
    const Drained drained = DrainAll(text);
    EXPECT_EQ(drained.sizes, c.pieces);
    EXPECT_EQ(drained.bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Reserve, testing::ValuesIn(kReserveCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Reserve, ClearedTextReservesInTheKeptPiece) {
    TextPieces text;
    text.Append(Pattern(kFirst * 3));
    text.Clear();
    char* at = text.Reserve(kFirst);
    // Room for exactly kFirst bytes shows that the piece Clear keeps is the first, small one, and
    // that it is empty again.
    EXPECT_EQ(text.Room(), kFirst);
    std::memcpy(at, "abc", 3);
    text.Advance(at + 3);
    const Drained drained = DrainAll(text);
    EXPECT_EQ(drained.sizes, std::vector<std::size_t>{3});
    EXPECT_EQ(drained.bytes, "abc");
}

// Every piece but the last is at most its size and short of it by less than
// the room asked for at a time.
void ExpectPiecesNearlyFull(const std::vector<std::size_t>& sizes, std::size_t asked) {
    // Comparing i + 1 leaves out the last piece and also holds for an empty list, where size() - 1
    // would wrap around.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
        EXPECT_LE(sizes[i], TextPieces::PieceSize(i)) << "piece " << i;
        // With 160 asked for, a piece may end 159 bytes short but not 160, because then the
        // request would still have fitted.
        EXPECT_GT(sizes[i] + asked, TextPieces::PieceSize(i)) << "piece " << i;
    }
}

TEST(Reserve, PiecesEndShortByLessThanTheRoomAskedFor) {
    // Keeps a varying part of the room each time, as a copy that stops at
    // line ends does, so that pieces end at every distance from full.
    constexpr std::size_t kAsked = 160;
    const std::string expected = Pattern(TextPieces::kPieceSize * 3 + 777);
    TextPieces text;
    std::size_t at = 0;
    for (std::size_t step = 0; at < expected.size(); ++step) {
        char* out = text.Reserve(kAsked);
        const std::size_t room = text.Room();
        ASSERT_GE(room, kAsked);
        // Every seventh step takes all the room and so fills the piece; the others take 1 to 160
        // bytes, for example 2 at step 1. At least one byte is taken each time, so the loop ends.
        std::size_t n =
            std::min({room, expected.size() - at, step % 7 == 0 ? room : step % kAsked + 1});
        std::memcpy(out, expected.data() + at, n);
        text.Advance(out + n);
        at += n;
    }
    ASSERT_EQ(text.Size(), expected.size());
    const Drained drained = DrainAll(text);
    EXPECT_EQ(drained.bytes, expected);
    ExpectPiecesNearlyFull(drained.sizes, kAsked);
}

// Whole mode writes straight into the pieces; what it places must not depend
// on where pieces end, and it must leave them nearly full.
TEST(Reserve, WholeModeCopyAcrossPiecesKeepsEveryByteAndFillsThePieces) {
    std::string input;
    std::string expected;
    for (std::size_t i = 0; input.size() < TextPieces::kPieceSize * 3; ++i) {
        const std::string line = Pattern(i % 300);
        std::string kept;
        for (char byte : line) {
            // Line ends are taken out of the pattern so that the only ones in the input are those
            // added below.
            if (byte != '\n' && byte != '\r' && byte != '\x1A') {
                kept += byte;
            }
        }
        input += kept + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        // CR LF and a lone LF both come out as CR LF, while a lone CR vanishes and joins its line
        // to the next: "a\r" and "b\n" give "ab\r\n". The unended "last" gains a CR LF as well.
        expected += kept + (i % 3 == 2 ? "" : "\r\n");
    }
    input += "last";
    expected += "last\r\n";
    std::size_t next = 0;
    InputReader reader([&](char* buffer, std::size_t capacity) -> ReadResult {
        // Once the input is used up this gives 0, and the empty read marks the end.
        const std::size_t n = std::min(capacity, input.size() - next);
        std::memcpy(buffer, input.data() + next, n);
        next += n;
        return {n, 0};
    });
    TextPieces text;
    CaptureInput(reader, false, false, text);
    ASSERT_EQ(text.Size(), expected.size());
    const Drained drained = DrainAll(text);
    // Compared as a truth value so that a failure does not print both texts, each several pieces
    // long.
    EXPECT_TRUE(drained.bytes == expected) << "the placed text differs";
    ExpectPiecesNearlyFull(drained.sizes, 2 * 64 + 32);
}

// Piece memory that fails the k-th allocation (k counted from 1; 0: none)
// and keeps track of what is out.
class FailingPieceMemory : public testing::Test {
protected:
    // Static because the allocator is a pair of plain functions with no fixture object to reach;
    // SetUp resets them, as they outlive each test.
    static inline std::size_t failAt = 0;
    static inline std::size_t calls = 0;
    static inline std::set<void*> live;

    static void* Allocate(std::size_t size) {
        // The refused call is counted too. Calls after it would succeed, so a capture that carried
        // on would show in the count.
        if (++calls == failAt) {
            return nullptr;
        }
        void* piece = std::malloc(size);
        live.insert(piece);
        return piece;
    }
    static void Release(void* piece) {
        EXPECT_EQ(live.erase(piece), 1u) << "a piece released twice, or never allocated";
        std::free(piece);
    }

    void SetUp() override {
        saved_ = PieceAllocator;
        PieceAllocator = {Allocate, Release};
        failAt = 0;
        calls = 0;
        live.clear();
    }
    void TearDown() override {
        // The texts local to a test body are destroyed before this runs, so their pieces have
        // already come back through Release.
        PieceAllocator = saved_;
        EXPECT_TRUE(live.empty()) << live.size() << " pieces never released";
    }

private:
    PieceMemory saved_{};
};

struct CaptureMode {
    const char* name;
    bool headOnly;
    bool tailOnly;
};

// Lines longer than the first pieces, so that every mode takes several
// pieces; tail mode also reuses its kept piece after each line.
std::string LongLine(std::size_t size, char first) {
    std::string line(size, first);
    for (std::size_t i = 0; i < size; ++i) {
        // The bytes run over 23 values from first, 'a' to 'w' for 'a', so a line never holds a
        // line end.
        line[i] = static_cast<char>(static_cast<std::size_t>(first) + i % 23);
    }
    return line;
}

TEST_F(FailingPieceMemory, EveryFailedPieceRaisesOutOfMemoryAndTheCapturedTextIsReleased) {
    const std::string input = LongLine(10000, 'a') + "\n" + "mid\r\n" + LongLine(15000, 'A');
    for (const CaptureMode& mode :
         {CaptureMode{"whole", false, false}, CaptureMode{"head", true, false},
          CaptureMode{"tail", false, true}}) {
        SCOPED_TRACE(mode.name);
        const auto capture = [&](TextPieces& text) {
            std::size_t next = 0;
            InputReader reader([&](char* buffer, std::size_t capacity) -> ReadResult {
                // Reads of at most 3000 bytes make the long lines span several reads.
                const std::size_t n = std::min<std::size_t>({capacity, input.size() - next, 3000});
                std::memcpy(buffer, input.data() + next, n);
                next += n;
                return {n, 0};
            });
            CaptureInput(reader, mode.headOnly, mode.tailOnly, text);
        };
        failAt = 0;
        calls = 0;
        std::size_t allocations = 0;
        {
            TextPieces text;
            capture(text);
            // The run without a failure tells how many allocations this mode makes, and the loop
            // below then refuses each of them in turn.
            allocations = calls;
        }
        ASSERT_GE(allocations, 2u) << "the input should need several pieces";
        for (std::size_t k = 1; k <= allocations; ++k) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations));
            failAt = k;
            calls = 0;
            // Declared outside the try block so that it outlives the exception and can be drained
            // afterwards.
            TextPieces text;
            try {
                capture(text);
                ADD_FAILURE() << "the capture succeeded";
            } catch (const Failure& failure) {
                EXPECT_STREQ(failure.kind, "EOutOfMemory");
                EXPECT_EQ(failure.message, kOutOfMemoryMessage);
            }
            EXPECT_EQ(calls, k) << "allocations went on after the failure";
            // What the failure path gives back is every piece still out.
            std::set<void*> drained;
            text.Drain([&drained](std::string_view piece) {
                drained.insert(const_cast<char*>(piece.data()));
            });
            EXPECT_TRUE(live.empty()) << live.size() << " pieces out after the text was drained";
            EXPECT_TRUE(text.Empty());
            // Only k - 1 allocations succeeded before the refused one; at k = 1 there is nothing
            // to drain.
            EXPECT_LE(drained.size(), k - 1);
        }
    }
}

// Tail mode clears the text before every line and keeps its first piece: a
// long line takes pieces once, and the short lines after it take none.
TEST_F(FailingPieceMemory, TailModeTakesNoPieceForShortLinesAfterAClear) {
    const std::string longLine = LongLine(10000, 'a') + "\n";
    std::string input = longLine;
    for (int i = 0; i < 500; ++i) {
        input += "short line " + std::to_string(i) + "\n";
    }
    const auto capture = [](std::string_view bytes, TextPieces& text) {
        std::size_t next = 0;
        InputReader reader([&](char* buffer, std::size_t capacity) -> ReadResult {
            const std::size_t n = std::min<std::size_t>({capacity, bytes.size() - next, 3000});
            std::memcpy(buffer, bytes.data() + next, n);
            next += n;
            return {n, 0};
        });
        CaptureInput(reader, false, true, text);
    };
    std::size_t forTheLongLine = 0;
    {
        TextPieces text;
        capture(longLine, text);
        // SetUp left the count at zero, so this is the cost of the long line alone.
        forTheLongLine = calls;
    }
    ASSERT_GE(forTheLongLine, 2u) << "the long line should need several pieces";
    calls = 0;
    TextPieces text;
    capture(input, text);
    EXPECT_EQ(calls, forTheLongLine) << "short lines after a clear took pieces of their own";
    EXPECT_EQ(text.Joined(), "short line 499");
}

// The text's destructor gives back what a failed capture left, too.
TEST_F(FailingPieceMemory, TextLeftByAFailedCaptureIsReleasedWithIt) {
    {
        TextPieces text;
        text.Append(LongLine(5000, 'a'));
        // Lets the pieces taken so far stand and refuses the very next one.
        failAt = calls + 1;
        EXPECT_THROW(text.Append(LongLine(TextPieces::kFirstPieceSize * 2, 'b')), Failure);
        // The failed append is not undone: it had filled the pieces already held, kFirstPieceSize
        // * 3 bytes in all, before it needed another.
        EXPECT_EQ(text.Size(), TextPieces::kFirstPieceSize * 3);
        EXPECT_FALSE(live.empty());
    }
    EXPECT_TRUE(live.empty());
}

}  // namespace
}  // namespace nuvo
