// What the watch keeps of the last text it wrote: its length and its
// SHA-256, so that a repeat is told without a second copy of a large text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuvo {

struct TextDigest {
    std::uint64_t size = 0;
    std::array<std::uint8_t, 32> hash = {};

    bool operator==(const TextDigest&) const = default;
};

// SHA-256 (FIPS 180-4) of a text handed over in pieces of any size.
class TextDigester {
public:
    TextDigester();
    void Add(std::string_view piece);
    TextDigest Finish();

private:
    void Block(const std::uint8_t* block);

    std::uint32_t state_[8];
    std::uint8_t buffer_[64] = {};
    std::size_t buffered_ = 0;
    std::uint64_t size_ = 0;
};

TextDigest DigestOf(std::string_view text);

}  // namespace nuvo
