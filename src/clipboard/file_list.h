// The names of a file list as the clipboard holds it after files are copied
// (CF_HDROP): a DROPFILES header, then the names, each ending in a zero, the
// list in a zero of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nuvo {

struct FileList {
    // UTF-16 names (the header's fWide); otherwise bytes of the ANSI code page.
    bool wide = false;
    // Each name's bytes without its zero, in the list's order: UTF-16LE units
    // when wide.
    std::vector<std::string> names;
};

// The size of DROPFILES: pFiles, pt (two LONGs), fNC, fWide.
inline constexpr std::size_t kFileListHeaderSize = 20;

// The names in block, the whole DROPFILES block. Nothing past the block's end
// is read: a block too short for its header, or whose names would start
// inside the header or past the end, holds no names; the block's end ends the
// list as an empty name does, and a last name cut off by it is kept as far as
// it goes (in whole units when wide).
FileList ParseFileList(std::string_view block);

}  // namespace nuvo
