// The HTML Format header from any block: nothing read past its end (the
// sanitizers see the fuzzer's block at its exact size), each part found a
// piece of the block's HTML before its zero, and a fragment found, placed
// again in a block of its own with a program's header, read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "clipboard/rich_text.h"

namespace {

void CheckInside(std::string_view block, std::optional<std::string_view> part) {
    if (!part) {
        return;
    }
    const bool inside =
        part->data() >= block.data() && part->data() + part->size() <= block.data() + block.size();
    if (!inside || part->find('\0') != std::string_view::npos) {
        std::abort();
    }
}

// The block a browser would place of fragment, with ten-digit offsets.
std::string Placed(std::string_view fragment) {
    const std::string before = "<html><body><!--StartFragment-->";
    const std::string after = "<!--EndFragment--></body></html>";
    const std::size_t header = 105;
    char fields[128];
    std::snprintf(fields, sizeof fields,
                  "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                  "EndFragment:%010zu\r\n",
                  header, header + before.size() + fragment.size() + after.size(),
                  header + before.size(), header + before.size() + fragment.size());
    return std::string(fields) + before + std::string(fragment) + after + '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string_view> fragment =
        nuvo::HtmlFormatPart(block, nuvo::HtmlPart::kFragment);
    CheckInside(block, fragment);
    CheckInside(block, nuvo::HtmlFormatPart(block, nuvo::HtmlPart::kDocument));
    CheckInside(block, nuvo::RtfText(block));
    if (fragment) {
        const std::string again = Placed(*fragment);
        const std::optional<std::string_view> back =
            nuvo::HtmlFormatPart(again, nuvo::HtmlPart::kFragment);
        if (!back || *back != *fragment) {
            std::abort();
        }
    }
    return 0;
}
