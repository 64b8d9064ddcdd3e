// picture_probe.exe: what a picture costs, timed from inside the process
// under Wine (the shipped build's code). Each figure is the median of five
// rounds, in ms, with its ratio to the baseline of the same round:
//   nuvop /P's part: a 3840x2160 32-bit DIB read (DecodeDib) and written as
//   PNG (EncodePng), beside a plain zlib deflate of the same rows at the
//   same level;
//   nuvo's part: a 4K PNG checked whole and decoded (DecodePictureFile) and
//   the two DIBs made, beside the codec's decode alone.
// Writes the PNG to the path given, for timing `nuvo < 4k.png` whole.
#include <windows.h>

#include "probe_timing.h"
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "picture/dib.h"
#include "picture/picture_file.h"
#include "picture/png_writer.h"

namespace {

using probe::MedianMs;
using probe::Now;

// A screenshot-like 32-bit DIB: bands of colour with some noise, alpha zero.
std::string ScreenshotDib() {
    const std::uint32_t width = 3840;
    const std::uint32_t height = 2160;
    std::string dib(40, '\0');
    const auto put = [&dib](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            dib[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    put(0, 40, 4);
    put(4, width, 4);
    put(8, height, 4);
    put(12, 1, 2);
    put(14, 32, 2);
    std::uint32_t noise = 1;
    dib.reserve(40 + std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            noise = noise * 1103515245 + 12345;
            dib.push_back(static_cast<char>((noise >> 28) == 0 ? noise >> 20 : 200));
            dib.push_back(static_cast<char>(y / 9));
            dib.push_back(static_cast<char>(x / 15));
            dib.push_back('\0');
        }
    }
    return dib;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dib = ScreenshotDib();
    const std::string_view rows(dib.data() + 40, dib.size() - 40);
    std::string png;
    const double encode = MedianMs([&] { png = nuvo::EncodePng(*nuvo::DecodeDib(dib)); });
    const double deflate = MedianMs([&] {
        uLongf size = compressBound(static_cast<uLong>(rows.size()));
        std::vector<Bytef> out(size);
        compress2(out.data(), &size, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), 2);
    });
    std::printf(
        "nuvop /P part: DIB to PNG %8.1f ms, zlib level 2 of the rows %8.1f ms, ratio %.2f"
        " (PNG %zu bytes)\n",
        encode, deflate, encode / deflate, png.size());

    nuvo::PictureFileFault fault = nuvo::PictureFileFault::kNone;
    const double decodeAll = MedianMs([&] {
        const auto picture = nuvo::DecodePictureFile(png, &fault);
        const std::string v5 = nuvo::EncodeDibV5(*picture);
        const std::string flat = nuvo::EncodeDib24(*picture);
    });
    const double decodeOnly = MedianMs([&] { nuvo::DecodePictureFile(png, &fault); });
    std::printf(
        "nuvo part: check, decode and both DIBs %8.1f ms, check and decode alone %8.1f ms,"
        " ratio %.2f\n",
        decodeAll, decodeOnly, decodeAll / decodeOnly);
    if (argc > 1) {
        if (FILE* out = std::fopen(argv[1], "wb")) {
            std::fwrite(png.data(), 1, png.size(), out);
            std::fclose(out);
        }
    }
    return 0;
}
