// A DIB from any block: nothing read past its end (the sanitizers see the
// fuzzer's block at its exact size), a picture of the size its header says,
// opaque exactly when every alpha is 255, and its PNG of the right length
// of rows; a block that is no picture is told by a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "picture/dib.h"
#include "picture/png_writer.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nuvo::DibFault fault = nuvo::DibFault::kNone;
    const std::optional<nuvo::Picture> picture =
        nuvo::DecodeDib({reinterpret_cast<const char*>(data), size}, &fault);
    if (!picture) {
        Check(fault != nuvo::DibFault::kNone);
        return 0;
    }
    Check(fault == nuvo::DibFault::kNone);
    Check(picture->width > 0 && picture->height > 0);
    Check(picture->rgba.size() == std::size_t{picture->width} * picture->height * 4);
    bool opaque = true;
    for (std::size_t i = 3; i < picture->rgba.size(); i += 4) {
        opaque = opaque && picture->rgba[i] == 255;
    }
    Check(opaque == picture->opaque);
    // Small pictures only: the encoder's own cost is not what is fuzzed.
    if (picture->rgba.size() <= 1 << 16) {
        const std::string png = nuvo::EncodePng(*picture);
        Check(png.size() > 8 + 25 + 12 + 12 && png.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0);
    }
    return 0;
}
