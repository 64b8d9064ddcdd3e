// nuvo's decision on piped input that starts as a picture: on any bytes,
// telling a whole PNG or BMP file, and decoding it, never reads past the
// input (the sanitizers see it at its exact size) and never takes more than
// the largest picture; a file that decodes gives pixels of its stated size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "picture/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const nuvo::PictureFileKind kind = nuvo::PictureFileKindOf(bytes);
    // Only a whole file reaches the codec, and the decoder says which is which.
    if (kind == nuvo::PictureFileKind::kNone) {
        return 0;
    }
    const bool whole = nuvo::IsCompletePictureFile(bytes, kind);
    nuvo::PictureFileFault fault = nuvo::PictureFileFault::kNone;
    const std::optional<nuvo::Picture> picture = nuvo::DecodePictureFile(bytes, &fault);
    if (whole != (fault != nuvo::PictureFileFault::kNotWhole)) {
        std::abort();
    }
    if (picture) {
        if (fault != nuvo::PictureFileFault::kNone ||
            std::uint64_t{picture->width} * picture->height > nuvo::kLargestPicture ||
            picture->rgba.size() != std::size_t{picture->width} * picture->height * 4) {
            std::abort();
        }
    } else if (fault == nuvo::PictureFileFault::kNone) {
        std::abort();
    }
    return 0;
}
