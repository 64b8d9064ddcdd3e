// Pictures: every common DIB kind read into the pixels it holds, the faults
// of other programs' blocks told and never read past, and the PNG written.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/dib.h"
#include "picture/picture_file.h"
#include "picture/png_writer.h"

namespace nuvo {
namespace {

using Bytes = std::string;
using namespace std::string_literals;

// Low byte first, as DIB fields are stored: 0x7C00 becomes 00 7C.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A BITMAPINFOHEADER (40 bytes) or a longer header of headerSize, with masks
// inside it from byte 40 on when given.
Bytes Header(std::uint32_t headerSize, std::int32_t width, std::int32_t height, unsigned bits,
             std::uint32_t compression, std::uint32_t used = 0,
             std::vector<std::uint32_t> masks = {}) {
    // The fields below add up to exactly 40 bytes (three of 4, two of 2, six of 4), which is why
    // masks appended after them start at byte 40. Changing a field's width would shift everything
    // behind it.
    Bytes b;
    Put32(b, headerSize);
    Put32(b, static_cast<std::uint32_t>(width));
    // The cast keeps the two's complement bits: a height of -2 is written as FE FF FF FF, which
    // marks a top-down DIB.
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    Put32(b, 0);  // biSizeImage 0, as programs often leave it
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, used);
    Put32(b, 0);
    for (const std::uint32_t mask : masks) {
        Put32(b, mask);
    }
    // Fills a longer header with zeros up to its stated size. It also cuts whatever exceeds that
    // size, so masks given with a headerSize of 40 would be lost; cases with a short header append
    // them to the result instead.
    b.resize(headerSize, '\0');
    return b;
}

using Rgba = std::vector<std::uint8_t>;

// One valid block and the picture expected from it. The decoding test and the PNG round trip both
// run over these cases, so a new case has to hold for both.
struct DibCase {
    const char* name;
    Bytes block;
    std::uint32_t width;
    std::uint32_t height;
    Rgba pixels;  // top row first
    bool opaque;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const DibCase& c, std::ostream* os) { *os << c.name; }

// Two by two: red, green on the top row; blue, white-ish below.
const Rgba kOpaque2x2 = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};

// 24-bit rows: bottom-up, each padded to four bytes.
Bytes Rows24BottomUp() {
    // Pixels are stored blue, green, red. Two of them take 6 bytes, so each row gets 2 bytes of
    // padding to reach 8. The s suffix applies to the whole joined literal and keeps its zero
    // bytes, which a plain C string would end at.
    Bytes b;
    b += "\xFF\x00\x00"
         "\x1E\x14\x0A"
         "\x00\x00"s;  // bottom: blue, (10,20,30), pad
    b += "\x00\x00\xFF"
         "\x00\xFF\x00"
         "\x00\x00"s;  // top: red, green, pad
    return b;
}

Bytes Rows32(bool topDown, std::uint8_t alpha) {
    // The explicit length 3 is needed because the colour bytes contain zeros. The alpha byte
    // follows blue, green and red, so each pixel fills four bytes and the rows need no padding.
    const Bytes top = Bytes("\x00\x00\xFF", 3) + static_cast<char>(alpha) +
                      Bytes("\x00\xFF\x00", 3) + static_cast<char>(alpha);
    const Bytes bottom = Bytes("\xFF\x00\x00", 3) + static_cast<char>(alpha) +
                         Bytes("\x1E\x14\x0A", 3) + static_cast<char>(alpha);
    return topDown ? top + bottom : bottom + top;
}

// Works on its own copy, so kOpaque2x2 stays unchanged. Alpha is every fourth byte, starting at
// index 3.
Rgba WithAlpha(Rgba pixels, std::uint8_t alpha) {
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = alpha;
    }
    return pixels;
}

std::vector<DibCase> DibCases() {
    std::vector<DibCase> cases;
    cases.push_back({"rgb24_bottom_up_padded", Header(40, 2, 2, 24, 0) + Rows24BottomUp(), 2, 2,
                     kOpaque2x2, true});
    // A fourth byte that is zero in every pixel is expected to count as unused, not as full
    // transparency, so the pixels come back with alpha 255.
    cases.push_back({"rgb32_alpha_all_zero_is_opaque", Header(40, 2, 2, 32, 0) + Rows32(false, 0),
                     2, 2, kOpaque2x2, true});
    // The negative height goes with rows stored top first; the expected pixels keep the same order
    // as in the bottom-up cases. The colours must come back unscaled by the alpha of 128.
    cases.push_back({"rgb32_top_down_straight_alpha", Header(40, 2, -2, 32, 0) + Rows32(true, 128),
                     2, 2, WithAlpha(kOpaque2x2, 128), false});
    // Masks after a 40-byte header: the rows start 12 bytes later.
    cases.push_back({"bitfields32_masks_after_the_header",
                     Header(40, 2, 2, 32, 3) +
                         "\x00\x00\xFF\x00"
                         "\x00\xFF\x00\x00"
                         "\xFF\x00\x00\x00"s +
                         Rows32(false, 0x55),
                     2, 2, kOpaque2x2, true});
    // The 124-byte header holds the four masks itself, so the rows follow it directly, unlike in
    // the case above. The fourth mask names the top byte as alpha, so 64 is kept.
    cases.push_back(
        {"v5_bitfields_with_alpha",
         Header(124, 2, 2, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}) + Rows32(false, 64), 2,
         2, WithAlpha(kOpaque2x2, 64), false});
    cases.push_back({"v5_rgb_zero_alpha_as_the_system_makes_it",
                     Header(124, 2, 2, 32, 0) + Rows32(false, 0), 2, 2, kOpaque2x2, true});
    // 16-bit 5-5-5 (BI_RGB) and 5-6-5 (bit fields): full and empty channels.
    {
        // Each channel has five bits, with red in bits 10 to 14, green in 5 to 9 and blue in 0 to
        // 4. A full channel of 31 must widen to 255, not to 248 as a bare shift by three would
        // give.
        Bytes rows;
        Put16(rows, 0x001F);  // bottom-left: blue
        Put16(rows, 0x7FFF);  // white
        Put16(rows, 0x7C00);  // top-left: red
        Put16(rows, 0x03E0);  // green
        cases.push_back({"rgb16_555",
                         Header(40, 2, 2, 16, 0) + rows,
                         2,
                         2,
                         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255},
                         true});
    }
    {
        // Green has six bits here, so its full value is 63 (0x07E0) and still has to become 255.
        // Two 16-bit pixels fill four bytes, so the row needs no padding.
        Bytes rows;
        Put16(rows, 0xF800);  // one row: red, green
        Put16(rows, 0x07E0);
        cases.push_back({"bitfields16_565",
                         Header(40, 2, 1, 16, 3) +
                             "\x00\xF8\x00\x00"
                             "\xE0\x07\x00\x00"
                             "\x1F\x00\x00\x00"s +
                             rows,
                         2,
                         1,
                         {255, 0, 0, 255, 0, 255, 0, 255},
                         true});
    }
    // Palettes: 1 bit (two colours), 4 bits with biClrUsed 3, 8 bits with 0 meaning all.
    {
        // Palette entries are blue, green, red and an unused byte. The leftmost pixel is the
        // highest bit: 0xA0 starts with 1, 0, 1, which gives white, black, white.
        Bytes palette =
            "\x00\x00\x00\x00"
            "\xFF\xFF\xFF\x00"s;
        cases.push_back({"palette1",
                         Header(40, 3, 1, 1, 0) + palette + "\xA0\x00\x00\x00"s,
                         3,
                         1,
                         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255},
                         true});
    }
    {
        // The entries are red, green and blue. The high nibble comes first, so 0x21 0x00 holds the
        // indices 2, 1, 0 and gives blue, green, red. With three colours used the palette is only
        // 12 bytes long, and the row starts right after it.
        Bytes palette =
            "\x00\x00\xFF\x00"
            "\x00\xFF\x00\x00"
            "\xFF\x00\x00\x00"s;
        cases.push_back({"palette4_three_colours_used",
                         Header(40, 3, 1, 4, 0, 3) + palette + "\x21\x00\x00\x00"s,
                         3,
                         1,
                         {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255},
                         true});
    }
    {
        // A used count of 0 at 8 bits stands for 256 entries, so the row starts 1024 bytes after
        // the header. Its first byte, 0xC8, is index 200, and offset 2 within an entry is red.
        Bytes palette(256 * 4, '\0');
        palette[4 * 200 + 2] = '\x7F';  // colour 200: red 127
        cases.push_back({"palette8_all_colours",
                         Header(40, 1, 1, 8, 0) + palette + "\xC8\0\0\0"s,
                         1,
                         1,
                         {127, 0, 0, 255},
                         true});
    }
    return cases;
}

class Dib : public testing::TestWithParam<DibCase> {};

TEST_P(Dib, ReadsThePixelsItHolds) {
    const DibCase& c = GetParam();
    // On a heap of exactly its size, so that the sanitizers see a read past it.
    const auto bytes = std::make_unique<char[]>(c.block.size());
    std::copy(c.block.begin(), c.block.end(), bytes.get());
    // Starts as a fault, so that the check for kNone below proves that a successful decode resets
    // it.
    DibFault fault = DibFault::kShort;
    const std::optional<Picture> picture = DecodeDib({bytes.get(), c.block.size()}, &fault);
    // Stops the test here on failure, since the lines below dereference the optional.
    ASSERT_TRUE(picture.has_value()) << static_cast<int>(fault);
    EXPECT_EQ(fault, DibFault::kNone);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->rgba, c.pixels);
    EXPECT_EQ(picture->opaque, c.opaque);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which the case names must respect.
INSTANTIATE_TEST_SUITE_P(Table, Dib, testing::ValuesIn(DibCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// Another program's faulty block: told, never read past, never guessed at.
TEST(Dib, FaultsOfOtherProgramsBlocks) {
    const Bytes rows = Rows24BottomUp();
    // Most cases spoil one thing in an otherwise plausible block. For example, a width of
    // 0x7FFFFFFF at 4 bytes a pixel needs 8,589,934,588 bytes a row, beyond 32 bits; the mask
    // 0x00F0F000 has a gap between its two runs of bits; and 0x50 selects colour 5 where only two
    // exist.
    const struct {
        const char* name;
        Bytes block;
        DibFault fault;
    } rows_[] = {
        {"empty", "", DibFault::kShort},
        {"shorter_than_its_header", Header(40, 2, 2, 24, 0).substr(0, 39), DibFault::kShort},
        {"rows_cut_off", Header(40, 2, 2, 24, 0) + rows.substr(0, rows.size() - 1),
         DibFault::kShort},
        {"unknown_header_size", Header(64, 2, 2, 24, 0) + rows, DibFault::kBadHeader},
        {"zero_width", Header(40, 0, 2, 24, 0) + rows, DibFault::kBadHeader},
        {"zero_height", Header(40, 2, 0, 24, 0) + rows, DibFault::kBadHeader},
        {"negative_width", Header(40, -2, 2, 24, 0) + rows, DibFault::kBadHeader},
        {"depth_of_seven", Header(40, 2, 2, 7, 0) + rows, DibFault::kBadHeader},
        {"absurd_size", Header(40, 100000, 100000, 24, 0) + rows, DibFault::kTooLarge},
        {"rows_that_overflow", Header(40, 0x7FFFFFFF, 2, 32, 0) + rows, DibFault::kTooLarge},
        {"rle8", Header(40, 2, 2, 8, 1) + rows, DibFault::kCompressed},
        {"rle4", Header(40, 2, 2, 4, 2) + rows, DibFault::kCompressed},
        {"jpeg", Header(40, 2, 2, 24, 4) + rows, DibFault::kCompressed},
        {"png", Header(40, 2, 2, 24, 5) + rows, DibFault::kCompressed},
        {"masks_cut_off", Header(40, 2, 2, 32, 3) + "\x00\x00"s, DibFault::kShort},
        {"mask_not_one_run", Header(124, 1, 1, 32, 3, 0, {0x00F0F000, 0xFF00, 0xFF}) + "\0\0\0\0"s,
         DibFault::kBadMasks},
        {"empty_mask", Header(124, 1, 1, 32, 3, 0, {0, 0xFF00, 0xFF}) + "\0\0\0\0"s,
         DibFault::kBadMasks},
        {"palette_past_the_end", Header(40, 1, 1, 8, 0, 4) + "\0\0\0\0"s, DibFault::kShort},
        {"more_colours_than_the_depth_holds", Header(40, 1, 1, 1, 0, 3) + Bytes(16, '\0'),
         DibFault::kBadHeader},
        {"index_past_the_colours", Header(40, 1, 1, 4, 0, 2) + Bytes(8, '\0') + "\x50\0\0\0"s,
         DibFault::kBadColourIndex},
    };
    for (const auto& row : rows_) {
        const auto bytes = std::make_unique<char[]>(row.block.size() + 1);
        std::copy(row.block.begin(), row.block.end(), bytes.get());
        // No case expects kNone, so a decode that fails without telling its fault is caught as
        // well.
        DibFault fault = DibFault::kNone;
        EXPECT_FALSE(DecodeDib({bytes.get(), row.block.size()}, &fault).has_value()) << row.name;
        EXPECT_EQ(fault, row.fault) << row.name;
    }
}

// The PNG read back by hand: the signature, the chunks and their CRCs, the
// header, and the rows inflated and unfiltered give the pixels again.
Rgba ReadPng(const std::string& png, std::uint32_t& width, std::uint32_t& height, bool& alpha) {
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n"s);
    std::string data;
    std::size_t at = 8;
    // PNG stores its numbers high byte first, the reverse of a DIB. Going through unsigned char
    // keeps bytes from 0x80 up from being sign-extended into the higher bits.
    const auto u32 = [&png](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 2])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 3]));
    };
    std::string last;
    // Twelve bytes is the smallest chunk: length, type and CRC of four bytes each around an empty
    // body. The check after the loop that at equals the file's size catches leftover bytes.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = u32(at);
        const std::string type = png.substr(at + 4, 4);
        const std::string body = png.substr(at + 8, length);
        // The CRC covers the type and the body but not the length field, hence the start at at + 4
        // and the 4 + length bytes.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), 4 + length);
        EXPECT_EQ(crc, u32(at + 8 + length)) << type;
        if (type == "IHDR") {
            width = u32(at + 8);
            height = u32(at + 12);
            // Byte 9 of the header's body is the colour type, where 6 is RGBA; anything else is
            // read as three channels. Byte 8 is the bit depth.
            alpha = body[9] == 6;
            EXPECT_EQ(body[8], 8);
        } else if (type == "IDAT") {
            // The bodies are joined before inflating, because consecutive IDAT chunks carry one
            // single zlib stream.
            data += body;
        }
        last = type;
        at += 12 + length;
    }
    EXPECT_EQ(last, "IEND");
    EXPECT_EQ(at, png.size());
    const std::size_t channels = alpha ? 4 : 3;
    // Each row is one filter byte followed by its pixels: a 3 by 2 RGB picture inflates to (1 + 9)
    // * 2 = 20 bytes.
    std::string raw((1 + width * channels) * height, '\0');
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                         reinterpret_cast<const Bytef*>(data.data()), data.size()),
              Z_OK);
    Rgba pixels;
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const unsigned char*>(raw.data()) + y * (1 + width * channels);
        EXPECT_EQ(row[0], 1) << "Sub";
        std::vector<unsigned char> line(width * channels);
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Sub stores each byte as the difference from the same channel one pixel to the left,
            // modulo 256, so this adds the value already restored there. The pixels 1,2,3 and
            // 4,5,6 are stored as 1,2,3,3,3,3. The first pixel has no left neighbour and counts it
            // as 0.
            line[i] =
                static_cast<unsigned char>(row[1 + i] + (i >= channels ? line[i - channels] : 0));
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < 4; ++c) {
                // A picture without an alpha channel gets 255, so that the result compares
                // directly with four-byte expected pixels.
                pixels.push_back(c < channels ? line[x * channels + c] : 255);
            }
        }
    }
    return pixels;
}

TEST(EncodePng, RgbWhenOpaqueRgbaOtherwise) {
    for (const DibCase& c : DibCases()) {
        const std::optional<Picture> read = DecodeDib(c.block);
        ASSERT_TRUE(read.has_value()) << c.name;
        const Picture& picture = *read;
        // Starting from zero and false shows a missing IHDR as a wrong size, as no case has a
        // width or height of 0.
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool alpha = false;
        const Rgba back = ReadPng(EncodePng(picture), width, height, alpha);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_EQ(alpha, !c.opaque) << c.name;
        EXPECT_EQ(back, c.pixels) << c.name;
    }
}

// The DIBs placed beside a piped picture read back as the picture: the
// 32-bit one with its alpha, the 24-bit one composed over white.
TEST(EncodeDib, V5KeepsAlphaAnd24BitComposesOverWhite) {
    Picture picture;
    picture.width = 3;
    picture.height = 2;
    // The alphas cover full, half, none and a quarter. The third pixel is blue with alpha 0, so
    // the V5 comparison also proves that the colour of a fully transparent pixel survives.
    picture.rgba = {255, 0,  0,  255, 0,   255, 0, 128, 0, 0, 255, 0,
                    10,  20, 30, 255, 200, 100, 0, 64,  1, 2, 3,   255};
    picture.opaque = false;
    const std::optional<Picture> v5 = DecodeDib(EncodeDibV5(picture));
    ASSERT_TRUE(v5.has_value());
    EXPECT_EQ(v5->rgba, picture.rgba);
    EXPECT_FALSE(v5->opaque);
    const std::optional<Picture> flat = DecodeDib(EncodeDib24(picture));
    ASSERT_TRUE(flat.has_value());
    // Each channel is (colour * alpha + 255 * (255 - alpha)) / 255. For 200 at alpha 64 that is
    // (12800 + 48705) / 255, or 241; green at alpha 128 gives 127, 255, 127, and the transparent
    // blue becomes white.
    const Rgba overWhite = {255, 0,  0,  255, 127, 255, 127, 255, 255, 255, 255, 255,
                            10,  20, 30, 255, 241, 216, 191, 255, 1,   2,   3,   255};
    EXPECT_EQ(flat->rgba, overWhite);
    EXPECT_TRUE(flat->opaque);
}

// What nuvo takes as a picture file: the first bytes, then the whole file.
TEST(PictureFile, WholeFilesOnly) {
    Picture picture;
    picture.width = 2;
    picture.height = 1;
    picture.rgba = {1, 2, 3, 255, 4, 5, 6, 255};
    const std::string png = EncodePng(picture);
    EXPECT_EQ(PictureFileKindOf(png), PictureFileKind::kPng);
    // Two bytes are enough to name a BMP, while the six of the PNG signature's eight bytes tested
    // next are not enough for a PNG.
    EXPECT_EQ(PictureFileKindOf("BM"), PictureFileKind::kBmp);
    EXPECT_EQ(PictureFileKindOf("\x89PNG\r\n"), PictureFileKind::kNone);
    EXPECT_EQ(PictureFileKindOf("text"), PictureFileKind::kNone);
    // Complete means ending exactly where the format ends: one byte less and one byte more are
    // both refused below.
    EXPECT_TRUE(IsCompletePictureFile(png, PictureFileKind::kPng));
    EXPECT_FALSE(IsCompletePictureFile(png.substr(0, png.size() - 1), PictureFileKind::kPng));
    EXPECT_FALSE(IsCompletePictureFile(png + "x", PictureFileKind::kPng));
    std::string corrupt = png;
    // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk starts at 33 and byte
    // 40 is the last letter of its type. The file keeps its length, so only a look at the chunks
    // themselves can find the change.
    corrupt[40] = static_cast<char>(corrupt[40] ^ 1);
    EXPECT_FALSE(IsCompletePictureFile(corrupt, PictureFileKind::kPng));
    PictureFileFault fault = PictureFileFault::kUndecodable;
    const std::optional<Picture> back = DecodePictureFile(png, &fault);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rgba, picture.rgba);
    EXPECT_TRUE(back->opaque);
    // A BMP: its file header, then the DIB.
    const std::string dib = EncodeDib24(picture);
    // The file header is 14 bytes: these two letters, the size of the whole file, four reserved
    // bytes and the offset of the rows, with numbers stored low byte first.
    std::string bmp = "BM";
    const auto put32 = [&bmp](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bmp.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    put32(static_cast<std::uint32_t>(14 + dib.size()));
    put32(0);  // two reserved words
    // The rows start after the 14-byte file header and a 40-byte DIB header.
    put32(54);
    bmp += dib;
    ASSERT_EQ(bmp.size(), 14 + dib.size());
    EXPECT_TRUE(IsCompletePictureFile(bmp, PictureFileKind::kBmp));
    // The row's 6 pixel bytes are padded to 8, so cutting four bytes takes pixel data and not just
    // padding.
    EXPECT_FALSE(IsCompletePictureFile(bmp.substr(0, bmp.size() - 4), PictureFileKind::kBmp));
    const std::optional<Picture> fromBmp = DecodePictureFile(bmp, &fault);
    ASSERT_TRUE(fromBmp.has_value());
    // The 24-bit rows hold no alpha, so the 255 in each expected pixel has to be supplied by the
    // decoder.
    EXPECT_EQ(fromBmp->rgba, picture.rgba);
}

}  // namespace
}  // namespace nuvo
