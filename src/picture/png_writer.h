// A picture written as a PNG file: 8-bit RGB, or RGBA where some pixel is
// not opaque, its rows deflated by zlib.
#pragma once

#include <string>

#include "picture/dib.h"

namespace nuvo {

// The PNG file of picture. Rows are filtered by their left neighbour (Sub)
// and deflated at a low level, which costs little time and keeps
// screenshots and charts small. Raises the out-of-memory failure when the
// file's memory cannot be had.
std::string EncodePng(const Picture& picture);

}  // namespace nuvo
