#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "clipboard/clipboard.h"

namespace nuvo {
namespace {

using namespace std::string_view_literals;

struct BlockCase {
    const char* name;
    std::string_view block;
    bool wide;
    std::string_view text;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

const BlockCase kBlockCases[] = {
    {"text_up_to_its_zero", "abc\0junk"sv, false, "abc"},
    {"block_without_a_zero_whole", "abc"sv, false, "abc"},
    {"empty_block", ""sv, false, ""},
    {"zero_first", "\0abc"sv, false, ""},
    {"wide_up_to_its_zero_unit", "a\0b\0\0\0c\0"sv, true, "a\0b\0"sv},
    // A zero byte inside a unit is no end: U+0100 is 00 01.
    {"wide_zero_byte_inside_a_unit", "\0\x01x\0\0\0"sv, true, "\0\x01x\0"sv},
    {"wide_odd_last_byte_dropped", "a\0b"sv, true, "a\0"sv},
    {"wide_without_a_zero_unit_whole", "a\0b\0"sv, true, "a\0b\0"sv},
};

class BlockText : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockText, NothingPastTheBlockIsRead) {
    const BlockCase& c = GetParam();
    // A copy of exactly the block's size, so that the sanitizers see a read past it.
    const std::vector<char> block(c.block.begin(), c.block.end());
    EXPECT_EQ(TextInBlock(block.data(), block.size(), c.wide), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, BlockText, testing::ValuesIn(kBlockCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace nuvo
