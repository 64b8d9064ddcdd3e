// The rules of a text in a clipboard block, apart from the system: where the
// text ends, and where a piece of it may be cut.
#include <cstring>

#include "clipboard/clipboard.h"

namespace nuvo {

std::string_view TextInBlock(const char* bytes, std::size_t size, bool unicode) {
    if (!unicode) {
        // memchr wants a block even for no bytes; an empty one may have none.
        const void* zero = size != 0 ? std::memchr(bytes, '\0', size) : nullptr;
        return {bytes, zero != nullptr
                           ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
                           : size};
    }
    // Whole UTF-16 units up to the first zero unit; an odd last byte is no unit.
    std::size_t n = 0;
    while (n + 1 < size && (bytes[n] != 0 || bytes[n + 1] != 0)) {
        n += 2;
    }
    return {bytes, n};
}

std::size_t CopyPieceLength(std::string_view text, std::size_t limit, bool unicode) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t n = unicode ? limit & ~std::size_t{1} : limit;
    // A high surrogate (D800-DBFF, little-endian) stays with the low one after it.
    if (unicode && n >= 2 && (static_cast<unsigned char>(text[n - 1]) & 0xFC) == 0xD8) {
        n -= 2;
    }
    return n;
}

}  // namespace nuvo
