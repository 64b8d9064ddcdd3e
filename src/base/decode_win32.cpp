#include <windows.h>

#include "base/ansi.h"
#include "base/decode_win32.h"

namespace nuvo {

LeadBytes LeadBytesOfCodePage(unsigned codePage) {
    LeadBytes lead;
    CPINFO info;
    if (GetCPInfo(codePage, &info)) {
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
            lead.AddRange(info.LeadByte[i], info.LeadByte[i + 1]);
        }
    }
    return lead;
}

namespace {

std::size_t DecodeWithSystem(unsigned codePage, std::string_view bytes, char16_t* units) {
    if (bytes.empty()) {
        return 0;
    }
    const int n =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                            reinterpret_cast<wchar_t*>(units), static_cast<int>(bytes.size()));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

std::size_t DecodeBytes(unsigned codePage, std::string_view bytes, char16_t* units) {
    if (bytes.empty()) {
        return 0;
    }
    // The system makes its own default character of a lead byte without its
    // second byte (U+30FB in code page 932), or pairs it with what follows.
    if (IsTrailByte(bytes, bytes.size(), LeadBytesOfCodePage(codePage))) {
        const std::size_t n = DecodeWithSystem(codePage, bytes.substr(0, bytes.size() - 1), units);
        if (n == 0 && bytes.size() > 1) {
            return 0;
        }
        units[n] = u'\uFFFD';
        return n + 1;
    }
    return DecodeWithSystem(codePage, bytes, units);
}

}  // namespace nuvo
