/*
 * Turns a packed DIB into top-down RGBA in two passes. Describe reads the header, masks and colour
 * table size, checks each against the block's length, and fills a Layout of offsets and channels.
 * DecodeDib then walks the rows by that Layout, checking nothing more than colour indexes, so a
 * check loosened in Describe lets it read past the block. Alpha is settled last, since only the
 * whole picture shows whether it was used.
 */
#include "picture/dib.h"

#include <bit>

namespace nuvo {

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiAlphaBitFields = 6;

// Little-endian; the caller must have checked that four bytes lie at this offset. Without the step
// through unsigned char, a byte such as 0xFF could widen to a negative number and set the higher
// bits.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// One colour channel of a bit field: where it stands and how wide it is.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t largest = 0;  // the field's largest value; 0: no such channel

    // The channel's value of pixel, scaled to 0-255.
    std::uint8_t Of(std::uint32_t pixel) const {
        if (largest == 0) {
            return 0;
        }
        const std::uint32_t value = (pixel & mask) >> shift;
        // Eight-bit fields, by far the most common, need no scaling.
        if (largest == 255) {
            return static_cast<std::uint8_t>(value);
        }
        // Adding half of largest rounds to nearest: in a five-bit field 16 becomes (16 * 255 + 15)
        // / 31 = 132, and 31 becomes 255. The product of a field wider than 24 bits can overflow
        // 32 bits.
        return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + largest / 2) / largest);
    }
};

// A channel of mask, or nothing when its bits are not one run.
std::optional<Channel> ChannelOf(std::uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    if (mask == 0) {
        // Largest stays 0, so Of gives 0; Describe accepts this for alpha but not for a colour.
        return channel;
    }
    channel.shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> channel.shift;
    // A run of ones shares no bit with the number after it: 0x03E0 gives 0x1F, and 0x1F & 0x20 is
    // 0. Mask 0x05 has a gap, and 5 & 6 is 4, so it is refused.
    if ((run & (run + 1)) != 0) {
        return std::nullopt;
    }
    channel.largest = run;
    return channel;
}

// What DecodeDib needs to find a pixel. Offsets count from the block's start, and the channels are
// set only for 16 and 32 bits.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    unsigned bits = 0;
    std::size_t stride = 0;
    std::size_t pixels = 0;  // where the rows start
    std::size_t colours = 0;
    std::size_t table = 0;  // where the colour table starts
    Channel red, green, blue, alpha;
};

// Fault is set ahead of the checks to the reason a plain return would give, so a check moved
// elsewhere may report another one; it becomes kNone only on success.
std::optional<Layout> Describe(std::string_view block, DibFault& fault) {
    fault = DibFault::kShort;
    if (block.size() < 40) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = U32(block, 0);
    fault = DibFault::kBadHeader;
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
        return std::nullopt;
    }
    if (block.size() < headerSize) {
        fault = DibFault::kShort;
        return std::nullopt;
    }
    Layout layout;
    const auto width = static_cast<std::int32_t>(U32(block, 4));
    const auto height = static_cast<std::int32_t>(U32(block, 8));
    layout.bits = U16(block, 14);
    const std::uint32_t compression = U32(block, 16);
    const std::uint32_t used = U32(block, 32);
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        return std::nullopt;
    }
    layout.width = static_cast<std::uint32_t>(width);
    layout.topDown = height < 0;
    layout.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16 &&
        layout.bits != 24 && layout.bits != 32) {
        return std::nullopt;
    }
    // Bounds the pixel count before any size is worked out from it; DecodeDib's 32-bit sums such
    // as x * l.bits rely on it.
    if (std::uint64_t{layout.width} * layout.height > kLargestPicture) {
        fault = DibFault::kTooLarge;
        return std::nullopt;
    }
    std::size_t at = headerSize;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    if (compression == kBiBitFields || compression == kBiAlphaBitFields) {
        if (layout.bits != 16 && layout.bits != 32) {
            return std::nullopt;
        }
        const std::size_t count = compression == kBiAlphaBitFields ? 4 : 3;
        if (headerSize == 40) {
            // The masks follow a short header, before the rows.
            if (block.size() < at + 4 * count) {
                fault = DibFault::kShort;
                return std::nullopt;
            }
            for (std::size_t i = 0; i < count; ++i) {
                masks[i] = U32(block, at + 4 * i);
            }
            at += 4 * count;
        } else {
            // Longer headers hold the masks themselves, from offset 40; the alpha mask at 52
            // exists only from 56 bytes up.
            for (std::size_t i = 0; i < 3; ++i) {
                masks[i] = U32(block, 40 + 4 * i);
            }
            masks[3] = headerSize >= 56 ? U32(block, 52) : 0;
        }
    } else if (compression == kBiRgb) {
        if (layout.bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (layout.bits == 32) {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
            // The fourth byte is taken as alpha for now; DecodeDib makes the picture opaque if it
            // is zero in every pixel.
            masks[3] = 0xFF000000;
        }
    } else {
        fault = DibFault::kCompressed;
        return std::nullopt;
    }
    if (layout.bits == 16 || layout.bits == 32) {
        const auto red = ChannelOf(masks[0]);
        const auto green = ChannelOf(masks[1]);
        const auto blue = ChannelOf(masks[2]);
        const auto alpha = ChannelOf(masks[3]);
        // An alpha mask may be zero, a colour mask may not, and a 16-bit pixel has nothing above
        // bit 15 for a mask to pick.
        if (!red || !green || !blue || !alpha ||
            (layout.bits == 16 && ((masks[0] | masks[1] | masks[2] | masks[3]) >> 16) != 0) ||
            masks[0] == 0 || masks[1] == 0 || masks[2] == 0) {
            fault = DibFault::kBadMasks;
            return std::nullopt;
        }
        layout.red = *red;
        layout.green = *green;
        layout.blue = *blue;
        layout.alpha = *alpha;
    }
    // A colour table for up to 8 bits; longer pictures may carry one too,
    // which the rows come after.
    const std::uint64_t fullTable = layout.bits <= 8 ? std::uint64_t{1} << layout.bits : 0;
    // A count of 0 means a full table: 16 entries at 4 bits, none above 8 bits.
    const std::uint64_t colours = used != 0 ? used : fullTable;
    if (layout.bits <= 8 && colours > fullTable) {
        return std::nullopt;
    }
    // Each entry takes four bytes; at lies within the block by now, so the subtraction cannot
    // wrap.
    if (colours > (block.size() - at) / 4) {
        fault = DibFault::kShort;
        return std::nullopt;
    }
    layout.table = at;
    layout.colours = static_cast<std::size_t>(colours);
    layout.pixels = at + 4 * layout.colours;
    // Rows are padded to four bytes: 10 pixels of 1 bit give (10 + 31) / 32 * 4 = 4 bytes, and 3
    // of 24 bits give 12.
    const std::uint64_t stride = (std::uint64_t{layout.width} * layout.bits + 31) / 32 * 4;
    if (stride * layout.height > block.size() - layout.pixels) {
        fault = DibFault::kShort;
        return std::nullopt;
    }
    layout.stride = static_cast<std::size_t>(stride);
    fault = DibFault::kNone;
    return layout;
}

}  // namespace

std::optional<Picture> DecodeDib(std::string_view block, DibFault* fault) {
    DibFault why = DibFault::kNone;
    const std::optional<Layout> found = Describe(block, why);
    if (fault != nullptr) {
        *fault = why;
    }
    if (!found) {
        return std::nullopt;
    }
    const Layout& l = *found;
    Picture picture;
    picture.width = l.width;
    picture.height = l.height;
    picture.rgba.resize(std::size_t{l.width} * l.height * 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    bool anyAlpha = false;
    for (std::uint32_t y = 0; y < l.height; ++y) {
        // Output rows run from the top, so a bottom-up block is read from its last stored row.
        const std::uint32_t source = l.topDown ? y : l.height - 1 - y;
        const unsigned char* row = bytes + l.pixels + std::size_t{source} * l.stride;
        std::uint8_t* out = picture.rgba.data() + std::size_t{y} * l.width * 4;
        for (std::uint32_t x = 0; x < l.width; ++x, out += 4) {
            if (l.bits <= 8) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 gives bit 8, so
                // byte 1 shifted down by 4, and x = 3 gives that byte's low half.
                const unsigned bit = x * l.bits;
                const unsigned index =
                    (row[bit / 8] >> (8 - l.bits - bit % 8)) & ((1U << l.bits) - 1);
                if (index >= l.colours) {
                    if (fault != nullptr) {
                        *fault = DibFault::kBadColourIndex;
                    }
                    return std::nullopt;
                }
                const unsigned char* colour = bytes + l.table + 4 * index;
                out[0] = colour[2];
                out[1] = colour[1];
                out[2] = colour[0];
                out[3] = 255;
                continue;
            }
            if (l.bits == 24) {
                const unsigned char* p = row + 3 * x;
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out[3] = 255;
                continue;
            }
            const unsigned char* p = row + (l.bits / 8) * x;
            const std::uint32_t pixel = l.bits == 16 ? static_cast<std::uint32_t>(p[0] | p[1] << 8)
                                                     : static_cast<std::uint32_t>(p[0]) |
                                                           static_cast<std::uint32_t>(p[1]) << 8 |
                                                           static_cast<std::uint32_t>(p[2]) << 16 |
                                                           static_cast<std::uint32_t>(p[3]) << 24;
            out[0] = l.red.Of(pixel);
            out[1] = l.green.Of(pixel);
            out[2] = l.blue.Of(pixel);
            if (l.alpha.largest != 0) {
                out[3] = l.alpha.Of(pixel);
                // One pixel with alpha is enough to keep the alpha of all the others, zeros
                // included.
                anyAlpha = anyAlpha || out[3] != 0;
            } else {
                out[3] = 255;
            }
        }
    }
    // Alpha that is zero throughout is no alpha: screenshots leave the
    // fourth bytes zero, and the system keeps them when it makes CF_DIBV5.
    if (l.alpha.largest != 0 && !anyAlpha) {
        for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
            picture.rgba[i] = 255;
        }
    }
    for (std::size_t i = 3; i < picture.rgba.size() && picture.opaque; i += 4) {
        picture.opaque = picture.rgba[i] == 255;
    }
    return picture;
}

}  // namespace nuvo
