#include "clipboard/rich_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "clipboard/clipboard.h"

namespace nuvo {

namespace {

// One offset of the header as it was read.
struct Offset {
    bool present = false;
    bool number = false;
    std::int64_t value = 0;  // kHuge for a number too large for any block
};

constexpr std::int64_t kHuge = INT64_C(1) << 62;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

Offset ReadOffset(std::string_view value) {
    Offset offset{.present = true};
    std::size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) {
        ++i;
    }
    const bool negative = i < value.size() && value[i] == '-';
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        ++i;
    }
    const std::size_t digits = i;
    std::int64_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n >= kHuge / 10 ? kHuge : n * 10 + (value[i] - '0');
    }
    if (i == digits) {
        return offset;
    }
    while (i < value.size() && IsBlank(value[i])) {
        ++i;
    }
    if (i != value.size()) {
        return offset;
    }
    offset.number = true;
    offset.value = negative ? -n : n;
    return offset;
}

struct HtmlHeader {
    Offset startHtml, endHtml, startFragment, endFragment;
    std::size_t end = 0;  // where the first line that is no field starts
};

// The length of a field's name at the start of line, up to its colon; 0
// when the line is no field.
std::size_t FieldNameLength(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() &&
           ((line[n] >= 'A' && line[n] <= 'Z') || (line[n] >= 'a' && line[n] <= 'z'))) {
        ++n;
    }
    return n != 0 && n < line.size() && line[n] == ':' ? n : 0;
}

HtmlHeader ReadHeader(std::string_view html) {
    HtmlHeader header;
    const struct {
        std::string_view name;
        Offset HtmlHeader::*offset;
    } fields[] = {{"StartHTML", &HtmlHeader::startHtml},
                  {"EndHTML", &HtmlHeader::endHtml},
                  {"StartFragment", &HtmlHeader::startFragment},
                  {"EndFragment", &HtmlHeader::endFragment}};
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t lineEnd = std::min(html.find_first_of("\r\n", at), html.size());
        const std::string_view line = html.substr(at, lineEnd - at);
        const std::size_t nameLength = FieldNameLength(line);
        if (nameLength == 0) {
            break;
        }
        for (const auto& field : fields) {
            Offset& offset = header.*field.offset;
            if (field.name == line.substr(0, nameLength) && !offset.present) {
                offset = ReadOffset(line.substr(nameLength + 1));
            }
        }
        at = lineEnd;
        if (at < html.size() && html[at] == '\r') {
            ++at;
        }
        if (at < html.size() && html[at] == '\n') {
            ++at;
        }
    }
    header.end = at;
    return header;
}

// An offset of the block, or none; -1 stands for whereNone when it is given.
std::optional<std::int64_t> Resolve(const Offset& offset, std::size_t blockSize,
                                    std::optional<std::size_t> whereNone) {
    if (!offset.number) {
        return std::nullopt;
    }
    if (offset.value == -1 && whereNone) {
        return static_cast<std::int64_t>(*whereNone);
    }
    if (offset.value < 0 || offset.value > static_cast<std::int64_t>(blockSize)) {
        return std::nullopt;
    }
    return offset.value;
}

}  // namespace

std::optional<std::string_view> HtmlFormatPart(std::string_view block, HtmlPart part) {
    // The HTML ends at the block's first zero, as a text block's text does:
    // programs place the zero, and often more bytes after it, since a block
    // may be larger than asked for.
    const std::string_view html = TextInBlock(block.data(), block.size(), false);
    const HtmlHeader header = ReadHeader(html);
    const bool document = part == HtmlPart::kDocument;
    const std::optional<std::int64_t> start =
        document ? Resolve(header.startHtml, block.size(), header.end)
                 : Resolve(header.startFragment, block.size(), std::nullopt);
    const std::optional<std::int64_t> end =
        document ? Resolve(header.endHtml, block.size(), html.size())
                 : Resolve(header.endFragment, block.size(), std::nullopt);
    if (!start || !end || *end < *start) {
        return std::nullopt;
    }
    // What lies past the HTML's zero is no HTML.
    const auto first = std::min(static_cast<std::size_t>(*start), html.size());
    const auto last = std::min(static_cast<std::size_t>(*end), html.size());
    return html.substr(first, last - first);
}

// The RTF ends at its first zero, as the HTML does.
std::string_view RtfText(std::string_view block) {
    return TextInBlock(block.data(), block.size(), false);
}

}  // namespace nuvo
