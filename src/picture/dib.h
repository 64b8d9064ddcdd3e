// The pictures programs place on the clipboard as device-independent
// bitmaps (CF_DIB, CF_DIBV5): a BITMAPINFOHEADER or one of its longer forms,
// the colour masks or table, then the rows, read into plain RGBA pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nuvo {

// Pixels top row first, four bytes each: red, green, blue, alpha (straight).
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    // Every pixel's alpha is 255: the picture needs no alpha channel.
    bool opaque = true;
};

// Why a block is no picture that can be read.
enum class DibFault {
    kNone,
    kShort,           // shorter than its header, masks, colour table or rows say
    kBadHeader,       // a header size, width, height or depth that is zero, unknown or absurd
    kCompressed,      // BI_RLE8, BI_RLE4, BI_JPEG, BI_PNG or any other compression
    kBadMasks,        // bit fields that are empty or not one run of bits
    kBadColourIndex,  // a pixel that names a colour past the table's end
    kTooLarge,        // more pixels than nuvop takes into memory
};

// The most pixels a picture may have: 8K by 8K, a quarter of a GiB of RGBA.
inline constexpr std::uint64_t kLargestPicture = std::uint64_t{8192} * 8192;

// Reads block, a packed DIB as the clipboard holds it. 1-, 4- and 8-bit
// colour tables (biClrUsed 0 meaning all), 16-bit 5-5-5 and bit fields,
// 24-bit, 32-bit BI_RGB and bit fields (masks after a 40-byte header or
// inside a longer one), bottom-up and top-down, rows padded to four bytes,
// biSizeImage 0. A 32-bit picture whose alpha is zero throughout is opaque;
// any other alpha is taken as straight. Nothing past the block is read.
std::optional<Picture> DecodeDib(std::string_view block, DibFault* fault = nullptr);

}  // namespace nuvo
