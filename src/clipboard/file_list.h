// The names of a file list as the clipboard holds it after files are copied
// (CF_HDROP): a DROPFILES header, then the names, each ending in a zero, the
// list in a zero of its own.
#pragma once

#include <cstddef>
#include <optional>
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

// The names in block, the whole DROPFILES block: each ends in its zero, and
// an empty name ends the list; what follows that is not looked at. None when
// the block is no such list, as only a faulty program makes it: shorter than
// its header, names said to start inside the header or at or past the block's
// end, a name or the list without its closing zero. Nothing past the block's
// end is read.
std::optional<FileList> ParseFileList(std::string_view block);

}  // namespace nuvo
