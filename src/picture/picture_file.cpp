/*
 * Tells PNG and BMP input by its first bytes, checks that the file is whole, decodes it and builds
 * DIBs from the pixels. DecodePictureFile runs PictureFileKindOf and IsCompletePictureFile before
 * it lets the codec decode, then copies the codec's pixels into a Picture. EncodeDibV5 and
 * EncodeDib24 start from such a Picture, share InfoHeader and PutLittle, and write rows bottom-up
 * with blue first.
 */
#include "picture/picture_file.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The codec of Debian's libstb-dev, PNG and BMP only, reading from memory.
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Limits each side in the codec; two sides of 8192 make exactly kLargestPicture pixels.
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace nuvo {

namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t Big32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

std::uint32_t Little32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Walks the chunks, each a length, a type, the data and a CRC: 12 bytes around the data. The
// caller has matched the signature, so the first subtraction cannot wrap.
bool IsCompletePng(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = sizeof kPngSignature;
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = Big32(p + at);
        // Keeps the whole chunk inside the file before its CRC is read, so that at never passes
        // the end.
        if (length > bytes.size() - at - 12) {
            return false;
        }
        // The CRC covers the four type bytes and the data, not the length.
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, p + at + 4, static_cast<uInt>(length + 4)));
        if (crc != Big32(p + at + 8 + length)) {
            return false;
        }
        const bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
        at += 12 + length;
        if (end) {
            // Bytes after IEND make the file not whole, as does running out of chunks before IEND.
            return at == bytes.size();
        }
    }
    return false;
}

bool IsCompleteBmp(std::string_view bytes) {
    if (bytes.size() < 26) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t pixels = Little32(p + 10);
    int width = 0;
    int height = 0;
    int channels = 0;
    // An offset at or past the end leaves no pixels, and refusing it keeps the last subtraction
    // below from wrapping.
    if (pixels >= bytes.size() ||
        !stbi_info_from_memory(p, static_cast<int>(bytes.size()), &width, &height, &channels)) {
        return false;
    }
    // The rows the header says, within the file.
    const std::uint32_t headerSize = Little32(p + 14);
    if (headerSize < 40) {
        return headerSize == 12;
    }
    // The fields below lie in the first 40 bytes of the header.
    if (bytes.size() < 14 + 40) {
        return false;
    }
    const std::uint32_t bits = static_cast<std::uint32_t>(p[28] | p[29] << 8);
    // Rows are padded to four bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16.
    const std::uint64_t stride = (std::uint64_t(static_cast<unsigned>(width)) * bits + 31) / 32 * 4;
    const std::uint32_t compression = Little32(p + 30);
    // Compressed rows have no size of their own to check; the codec reads them.
    if (compression != 0 && compression != 3 && compression != 6) {
        return true;
    }
    return stride * static_cast<unsigned>(height) <= bytes.size() - pixels;
}

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Gives the 40 bytes common to both forms; size is only what the header claims, so EncodeDibV5
// passes 124 and must add the other 84 itself.
std::string InfoHeader(std::uint32_t size, const Picture& picture, unsigned bits,
                       std::uint32_t compression, std::uint32_t imageSize) {
    std::string header;
    PutLittle(header, size, 4);
    PutLittle(header, picture.width, 4);
    PutLittle(header, picture.height, 4);  // positive: bottom-up
    PutLittle(header, 1, 2);
    PutLittle(header, bits, 2);
    PutLittle(header, compression, 4);
    PutLittle(header, imageSize, 4);
    PutLittle(header, 2835, 4);  // 72 dots per inch
    PutLittle(header, 2835, 4);
    PutLittle(header, 0, 4);
    PutLittle(header, 0, 4);
    return header;
}

}  // namespace

PictureFileKind PictureFileKindOf(std::string_view start) {
    if (start.size() >= sizeof kPngSignature &&
        std::memcmp(start.data(), kPngSignature, sizeof kPngSignature) == 0) {
        return PictureFileKind::kPng;
    }
    if (start.size() >= 2 && start[0] == 'B' && start[1] == 'M') {
        return PictureFileKind::kBmp;
    }
    return PictureFileKind::kNone;
}

bool IsCompletePictureFile(std::string_view bytes, PictureFileKind kind) {
    // The codec takes its length as an int and crc32 as a uInt; larger input is refused before
    // either is called.
    if (bytes.size() > INT32_MAX) {
        return false;
    }
    switch (kind) {
        case PictureFileKind::kPng: return PictureFileKindOf(bytes) == kind && IsCompletePng(bytes);
        case PictureFileKind::kBmp: return PictureFileKindOf(bytes) == kind && IsCompleteBmp(bytes);
        case PictureFileKind::kNone: break;
    }
    return false;
}

// Fault must not be null, as every path writes through it. The size narrowed here is used only
// after IsCompletePictureFile has refused anything past INT32_MAX.
std::optional<Picture> DecodePictureFile(std::string_view bytes, PictureFileFault* fault) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Only a whole file reaches the codec: a chunk that claims more bytes
    // than the file holds would have it grow a buffer to that size first.
    if (!IsCompletePictureFile(bytes, PictureFileKindOf(bytes))) {
        *fault = PictureFileFault::kNotWhole;
        return std::nullopt;
    }
    *fault = PictureFileFault::kUndecodable;
    if (!stbi_info_from_memory(p, size, &width, &height, &channels)) {
        // The codec refuses dimensions past its limit before it decodes.
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 ||
        std::uint64_t(static_cast<unsigned>(width)) * static_cast<unsigned>(height) >
            kLargestPicture) {
        *fault = PictureFileFault::kTooLarge;
        return std::nullopt;
    }
    // Asking for 4 channels makes the codec give RGBA whatever the file holds, with alpha 255
    // where it has none.
    stbi_uc* pixels = stbi_load_from_memory(p, size, &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(height);
    try {
        // The copy can throw when memory runs out, and the codec's buffer has no owner to free it,
        // so both ways out must call stbi_image_free.
        picture.rgba.assign(pixels, pixels + std::size_t{picture.width} * picture.height * 4);
    } catch (...) {
        stbi_image_free(pixels);
        *fault = PictureFileFault::kTooLarge;
        return std::nullopt;
    }
    stbi_image_free(pixels);
    for (std::size_t i = 3; i < picture.rgba.size() && picture.opaque; i += 4) {
        picture.opaque = picture.rgba[i] == 255;
    }
    *fault = PictureFileFault::kNone;
    return picture;
}

std::string EncodeDibV5(const Picture& picture) {
    const std::size_t rowSize = std::size_t{picture.width} * 4;
    std::string dib =
        InfoHeader(124, picture, 32, 3, static_cast<std::uint32_t>(rowSize * picture.height));
    // The masks bring the header from 40 to 56 bytes and the colour space to 60; the resize fills
    // the rest with zeros up to 124.
    PutLittle(dib, 0x00FF0000, 4);  // red, green, blue and alpha masks
    PutLittle(dib, 0x0000FF00, 4);
    PutLittle(dib, 0x000000FF, 4);
    PutLittle(dib, 0xFF000000, 4);
    PutLittle(dib, 0x73524742, 4);  // LCS_sRGB
    dib.resize(124, '\0');
    std::memcpy(dib.data() + 108, "\x04\0\0\0", 4);  // LCS_GM_IMAGES
    const std::size_t start = dib.size();
    dib.resize(start + rowSize * picture.height);
    auto* out = reinterpret_cast<unsigned char*>(dib.data() + start);
    // The test comes before the decrement, so y runs from height - 1 down to 0 and the bottom row
    // is written first. Four-byte pixels need no padding between rows.
    for (std::uint32_t y = picture.height; y-- > 0;) {
        const std::uint8_t* in = picture.rgba.data() + y * rowSize;
        for (std::uint32_t x = 0; x < picture.width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    return dib;
}

std::string EncodeDib24(const Picture& picture) {
    // A 5-pixel row takes 15 bytes and is padded to 16; the padding's zeros come from the resize
    // below.
    const std::size_t stride = (std::size_t{picture.width} * 3 + 3) / 4 * 4;
    std::string dib =
        InfoHeader(40, picture, 24, 0, static_cast<std::uint32_t>(stride * picture.height));
    const std::size_t start = dib.size();
    dib.resize(start + stride * picture.height, '\0');
    for (std::uint32_t y = picture.height; y-- > 0;) {
        const std::uint8_t* in = picture.rgba.data() + std::size_t{y} * picture.width * 4;
        auto* out = reinterpret_cast<unsigned char*>(dib.data() + start) +
                    std::size_t{picture.height - 1 - y} * stride;
        for (std::uint32_t x = 0; x < picture.width; ++x, in += 4, out += 3) {
            if (in[3] == 255) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                continue;
            }
            // Over white: c * a + 255 * (255 - a), rounded.
            for (int c = 0; c < 3; ++c) {
                // Index 2 - c turns red, green, blue into blue, green, red. A channel of 200 at
                // alpha 128 gives (25600 + 32385 + 127) / 255 = 227, and alpha 0 gives 255, white.
                out[c] = static_cast<unsigned char>(
                    (in[2 - c] * in[3] + 255U * (255U - in[3]) + 127U) / 255U);
            }
        }
    }
    return dib;
}

}  // namespace nuvo
