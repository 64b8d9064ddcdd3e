/*
 * Converts names between CP_ACP bytes and UTF-16, cutting each result to the length the system
 * reports.
 */
#include <windows.h>

#include "base/code_page_win32.h"
#include "base/decode_win32.h"

namespace nuvo {

std::u16string WideFromAnsi(std::string_view bytes) {
    // DecodeBytes needs one unit of room per byte; two double-byte characters take 4 units here
    // and are trimmed to 2.
    std::u16string text(bytes.size(), u'\0');
    text.resize(DecodeBytes(CP_ACP, bytes, text.data()));
    return text;
}

std::string AnsiFromWide(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    // Without a buffer this call measures only, and the explicit count keeps a terminating zero
    // out of the size.
    const int size = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const int n =
        WideCharToMultiByte(CP_ACP, 0, units, count, bytes.data(), size, nullptr, nullptr);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

}  // namespace nuvo
