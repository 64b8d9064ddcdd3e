/*
 * Puts the failure report together in a ReportText that the caller supplies. FormatReport sends
 * the first line through FillTemplate, then adds the message and line ends; all of it passes
 * through Append, which keeps the writes within the buffer.
 */
#include "base/report.h"

#include <algorithm>
#include <cstring>

namespace nuvo {

void ReportText::Append(std::string_view bytes) {
    // size_ stays at or below kCapacity, so the subtraction cannot wrap; with 2040 bytes held, a
    // 20-byte text adds its first 8.
    const std::size_t n = std::min(bytes.size(), kCapacity - size_);
    std::memcpy(bytes_ + size_, bytes.data(), n);
    size_ += n;
}

HexText::HexText(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Filled from the right, lowest four bits first: 0x1A2B becomes 00001A2B.
    for (int i = 7; i >= 0; --i) {
        digits[i] = kDigits[value & 0xF];
        value >>= 4;
    }
}

DecimalText::DecimalText(std::uint32_t value) {
    start = sizeof digits;
    // Testing after the first digit makes 0 print as "0"; 305 leaves start at 7, and ten digits
    // hold any 32-bit value.
    do {
        digits[--start] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
}

namespace {

// Length of the placeholder at the start of rest ("%s", "%08X", ...), or 0.
std::size_t PlaceholderLength(std::string_view rest) {
    for (std::string_view p : {"%s", "%d", "%p", "%08X"}) {
        if (rest.substr(0, p.size()) == p) {
            return p.size();
        }
    }
    return 0;
}

}  // namespace

void FillTemplate(ReportText& out, std::string_view pattern,
                  std::initializer_list<std::string_view> args) {
    const std::string_view* next = args.begin();
    std::size_t i = 0;
    while (i < pattern.size()) {
        // A bytewise search suits Shift_JIS, where 0x25 is never a second byte.
        const std::size_t percent = pattern.find('%', i);
        // Without a further '%' the count is huge and substr clamps it, so the tail is copied
        // before the return.
        out.Append(pattern.substr(i, percent - i));
        if (percent == std::string_view::npos) {
            return;
        }
        const std::string_view rest = pattern.substr(percent);
        if (rest.substr(0, 2) == "%%") {
            out.Append("%");
            i = percent + 2;
        } else if (const std::size_t length = PlaceholderLength(rest); length != 0) {
            if (next != args.end()) {
                out.Append(*next++);
            }
            i = percent + length;
        } else {
            // An unknown form such as "%x" keeps its '%', and the x follows as ordinary text.
            out.Append("%");
            i = percent + 1;
        }
    }
}

std::string_view FullStop(std::string_view message) {
    return !message.empty() && message.back() != '.' ? "." : "";
}

void FormatReport(ReportText& out, std::string_view firstLine, std::string_view kind,
                  std::string_view module, std::uint32_t address, std::string_view message) {
    // The HexText temporary lives until this call ends, which keeps its view valid.
    FillTemplate(out, firstLine, {kind, module, HexText(address).View()});
    out.Append("\r\n");
    out.Append(message);
    out.Append(FullStop(message));
    out.Append("\r\n");
}

}  // namespace nuvo
