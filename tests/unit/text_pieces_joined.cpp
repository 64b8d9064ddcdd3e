// TextPieces::Joined, which only the tests use; the programs never link it.
#include "text/text_pieces.h"

namespace nuvo {

std::string TextPieces::Joined() const {
    std::string joined;
    joined.reserve(size_);
    ForEachPiece([&joined](std::size_t, std::string_view bytes) { joined.append(bytes); });
    return joined;
}

}  // namespace nuvo
