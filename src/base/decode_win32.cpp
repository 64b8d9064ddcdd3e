#include <windows.h>

#include "base/decode_win32.h"

namespace nuvo {

std::size_t DecodeBytes(unsigned codePage, std::string_view bytes, char16_t* units) {
    if (bytes.empty()) {
        return 0;
    }
    const int n =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                            reinterpret_cast<wchar_t*>(units), static_cast<int>(bytes.size()));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace nuvo
