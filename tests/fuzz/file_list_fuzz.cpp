// A file list's names from any block: nothing read past its end (the
// sanitizers see the fuzzer's block at its exact size), every name non-empty
// and free of its own terminator, and the names written out again as a
// well-formed block give back the same list; a block that is no list is
// told as such.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "clipboard/file_list.h"

namespace {

bool HoldsZeroUnit(std::string_view name) {
    for (std::size_t i = 0; i + 1 < name.size(); i += 2) {
        if (name[i] == 0 && name[i + 1] == 0) {
            return true;
        }
    }
    return false;
}

std::string Rebuilt(const nuvo::FileList& list) {
    std::string block(nuvo::kFileListHeaderSize, '\0');
    block[0] = static_cast<char>(nuvo::kFileListHeaderSize);
    block[16] = list.wide ? 1 : 0;
    const std::string zero(list.wide ? 2 : 1, '\0');
    for (const std::string& name : list.names) {
        block += name + zero;
    }
    return block + zero;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<nuvo::FileList> read =
        nuvo::ParseFileList({reinterpret_cast<const char*>(data), size});
    if (!read) {
        return 0;
    }
    const nuvo::FileList& list = *read;
    for (const std::string& name : list.names) {
        const bool whole = list.wide ? name.size() % 2 == 0 && !HoldsZeroUnit(name)
                                     : name.find('\0') == std::string::npos;
        if (name.empty() || !whole) {
            std::abort();
        }
    }
    const std::optional<nuvo::FileList> again = nuvo::ParseFileList(Rebuilt(list));
    if (!again || again->wide != list.wide || again->names != list.names) {
        std::abort();
    }
    return 0;
}
