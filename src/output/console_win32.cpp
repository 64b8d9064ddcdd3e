#include <windows.h>

#include "output/console_win32.h"
#include "base/decode_win32.h"
#include "base/wide_text.h"

namespace nuvo {

bool IsConsole(void* handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

std::uint32_t WriteConsoleText(void* handle, std::u16string_view text) {
    while (!text.empty()) {
        const std::size_t n = WidePieceLength(text, kLargestConsoleWrite);
        DWORD written = 0;
        if (!WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()),
                           static_cast<DWORD>(n), &written, nullptr)) {
            return GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        text.remove_prefix(written);
    }
    return 0;
}

std::uint32_t WriteConsoleBytes(void* handle, std::string_view bytes, unsigned codePage) {
    if (bytes.empty()) {
        return 0;
    }
    if (bytes.size() > kLargestDecodedBytes) {
        return kNotDecoded;
    }
    char16_t wide[kLargestDecodedBytes];
    const std::size_t n = DecodeBytes(codePage, bytes, wide);
    if (n == 0) {
        return kNotDecoded;
    }
    return WriteConsoleText(handle, std::u16string_view(wide, n));
}

}  // namespace nuvo
