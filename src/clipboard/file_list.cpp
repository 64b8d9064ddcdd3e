#include "clipboard/file_list.h"

#include <cstdint>

namespace nuvo {

namespace {

// DROPFILES is little-endian, as every Windows is.
std::uint32_t WordAt(std::string_view block, std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t i = 4; i-- > 0;) {
        word = (word << 8) | static_cast<unsigned char>(block[offset + i]);
    }
    return word;
}

// The length of the name at the start of names: up to its zero byte, or its
// zero unit (two zero bytes at an even offset) when wide.
std::size_t NameLength(std::string_view names, bool wide) {
    if (!wide) {
        const std::size_t zero = names.find('\0');
        return zero != names.npos ? zero : names.size();
    }
    std::size_t n = 0;
    while (n + 1 < names.size() && (names[n] != 0 || names[n + 1] != 0)) {
        n += 2;
    }
    return n;
}

}  // namespace

FileList ParseFileList(std::string_view block) {
    FileList list;
    if (block.size() < kFileListHeaderSize) {
        return list;
    }
    const std::uint32_t start = WordAt(block, 0);
    list.wide = WordAt(block, 16) != 0;
    if (start < kFileListHeaderSize || start > block.size()) {
        return list;
    }
    const std::size_t zeroSize = list.wide ? 2 : 1;
    std::string_view names = block.substr(start);
    while (names.size() >= zeroSize) {
        const std::size_t n = NameLength(names, list.wide);
        if (n == 0) {
            break;
        }
        list.names.emplace_back(names.substr(0, n));
        names.remove_prefix(n + zeroSize <= names.size() ? n + zeroSize : names.size());
    }
    return list;
}

}  // namespace nuvo
