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
// zero unit (two zero bytes at an even offset) when wide; npos when names
// end before its zero.
std::size_t NameLength(std::string_view names, bool wide) {
    if (!wide) {
        return names.find('\0');
    }
    for (std::size_t n = 0; n + 1 < names.size(); n += 2) {
        if (names[n] == 0 && names[n + 1] == 0) {
            return n;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<FileList> ParseFileList(std::string_view block) {
    if (block.size() < kFileListHeaderSize) {
        return std::nullopt;
    }
    FileList list;
    const std::uint32_t start = WordAt(block, 0);
    list.wide = WordAt(block, 16) != 0;
    if (start < kFileListHeaderSize || start >= block.size()) {
        return std::nullopt;
    }
    const std::size_t zeroSize = list.wide ? 2 : 1;
    std::string_view names = block.substr(start);
    for (;;) {
        const std::size_t n = NameLength(names, list.wide);
        if (n == std::string_view::npos) {
            return std::nullopt;
        }
        if (n == 0) {
            return list;
        }
        list.names.emplace_back(names.substr(0, n));
        names.remove_prefix(n + zeroSize);
    }
}

}  // namespace nuvo
