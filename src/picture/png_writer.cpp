/*
 * Builds a whole PNG file in memory: the signature, then the IHDR, IDAT and IEND chunks. EncodePng
 * packs each row, turns it into differences from the pixel to the left and feeds it to a single
 * Deflater. One compressed stream spans the rows, so they go in from top to bottom and the
 * finishing call comes last. The compressed bytes gather in a string of their own, since PutChunk
 * writes a chunk's length ahead of its data.
 */
#include "picture/png_writer.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <vector>

#include "base/failure.h"

namespace nuvo {

namespace {

constexpr int kLevel = 2;
constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Most significant byte first, as PNG stores its integers: 800 (0x320) goes out as 00 00 03 20.
void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// A chunk: its length, type and data, and the CRC of type and data.
void PutChunk(std::string& out, const char* type, std::string_view data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC leaves out the length, so its range starts here. An offset, not a pointer: the
    // appends below may move the string's buffer.
    const std::size_t from = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* crcBytes = reinterpret_cast<const Bytef*>(out.data() + from);
    PutU32(out,
           static_cast<std::uint32_t>(crc32(0, crcBytes, static_cast<uInt>(out.size() - from))));
}

// Ends zlib's stream whatever way the encoding is left.
class Deflater {
public:
    Deflater() {
        if (deflateInit(&stream_, kLevel) != Z_OK) {
            RaiseOutOfMemory(NUVO_HERE);
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() { deflateEnd(&stream_); }

    // Deflates input onto out; finish ends the stream.
    void Add(std::string& out, std::string_view input, bool finish) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream_.avail_in = static_cast<uInt>(input.size());
        unsigned char buffer[64 * 1024];
        for (;;) {
            stream_.next_out = buffer;
            stream_.avail_out = sizeof buffer;
            const int status = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is let through: it only says that a call could make no progress, as
            // after output that filled the buffer exactly.
            if (status == Z_STREAM_ERROR) {
                RaiseOutOfMemory(NUVO_HERE);
            }
            out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream_.avail_out);
            // Without finish, input used up is not enough: a full buffer may mean that more output
            // waits, so the loop runs until deflate leaves some of it free.
            if (finish ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) {
                return;
            }
        }
    }

private:
    z_stream stream_{};
};

}  // namespace

std::string EncodePng(const Picture& picture) {
    try {
        const std::size_t channels = picture.opaque ? 3 : 4;
        std::string header;
        PutU32(header, picture.width);
        PutU32(header, picture.height);
        header.push_back(8);                                          // bits per channel
        header.push_back(static_cast<char>(picture.opaque ? 2 : 6));  // RGB or RGBA
        header.append(3, '\0');  // deflate, adaptive filtering, no interlace
        std::string png(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
        PutChunk(png, "IHDR", header);

        std::string data;
        Deflater deflater;
        const std::size_t rowBytes = std::size_t{picture.width} * channels;
        std::vector<unsigned char> packed(rowBytes);
        // One byte ahead of the pixels names the row's filter: 100 opaque pixels make 1 + 300
        // bytes.
        std::string row(1 + rowBytes, '\0');
        row[0] = 1;  // Sub
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            const std::uint8_t* in = picture.rgba.data() + std::size_t{y} * picture.width * 4;
            if (channels == 4) {
                std::memcpy(packed.data(), in, rowBytes);
            } else {
                for (std::uint32_t x = 0; x < picture.width; ++x) {
                    packed[3 * x] = in[4 * x];
                    packed[3 * x + 1] = in[4 * x + 1];
                    packed[3 * x + 2] = in[4 * x + 2];
                }
            }
            auto* out = reinterpret_cast<unsigned char*>(row.data() + 1);
            // The first pixel has no left neighbour, which Sub counts as zero, so it stays as it
            // is.
            std::memcpy(out, packed.data(), channels);
            for (std::size_t i = channels; i < rowBytes; ++i) {
                // Differences wrap modulo 256, and a reader's addition wraps back: 5 after 250 is
                // stored as 11.
                out[i] = static_cast<unsigned char>(packed[i] - packed[i - channels]);
            }
            deflater.Add(data, row, false);
        }
        deflater.Add(data, {}, true);
        // One IDAT chunk: a reader takes any size up to 2^31 - 1 bytes.
        PutChunk(png, "IDAT", data);
        PutChunk(png, "IEND", {});
        return png;
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(NUVO_HERE);
    }
}

}  // namespace nuvo
