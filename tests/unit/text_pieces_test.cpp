#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "transfer/text_pieces.h"

namespace nuvo {
namespace {

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    return bytes;
}

TEST(TextPieces, KeepsEveryByteAcrossPieceBoundaries) {
    const std::string expected = Pattern(TextPieces::kPieceSize * 2 + 12345);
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
    text.Clear();
    text.Discard();
    EXPECT_EQ(text.Joined(), "");
}

}  // namespace
}  // namespace nuvo
