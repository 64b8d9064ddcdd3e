// Picture files piped into nuvo: PNG and BMP told by their first bytes,
// checked whole, decoded into pixels, and the DIBs placed beside them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "picture/dib.h"

namespace nuvo {

enum class PictureFileKind {
    kNone,
    kPng,
    kBmp
};

// The longest start PictureFileKindOf looks at.
inline constexpr std::size_t kPictureSignatureSize = 8;

// What the first bytes of an input say it is: the PNG signature, or "BM".
PictureFileKind PictureFileKindOf(std::string_view start);

// Whether bytes are a whole file of kind: a PNG whose chunks all hold
// their CRCs and end with IEND; a BMP whose header the codec takes and whose
// pixels lie within the file. A cut-off or corrupt file is none.
bool IsCompletePictureFile(std::string_view bytes, PictureFileKind kind);

enum class PictureFileFault {
    kNone,
    kNotWhole,
    kUndecodable,
    kTooLarge
};

// The pixels of a whole file, decoded by the codec (PNG and BMP only); a
// file that is not whole (IsCompletePictureFile) is kNotWhole without the
// codec's look. A header that claims more than kLargestPicture pixels is
// kTooLarge before anything is decoded.
std::optional<Picture> DecodePictureFile(std::string_view bytes, PictureFileFault* fault);

// A packed DIB of picture with a BITMAPV5HEADER: 32-bit BI_BITFIELDS with
// straight alpha, bottom-up.
std::string EncodeDibV5(const Picture& picture);

// A packed DIB of picture with a BITMAPINFOHEADER: 24-bit BI_RGB, its
// alpha composed over white, bottom-up, for programs that ignore alpha.
std::string EncodeDib24(const Picture& picture);

}  // namespace nuvo
