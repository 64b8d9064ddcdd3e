/*
 * Hands over the older buffered bytes before a large text's pieces, so the device receives
 * everything in the order written, and stops at the first refusal.
 */
#include <algorithm>

#include "output/standard_output.h"

namespace nuvo {

void OutputBuffer::WriteThrough(std::string_view bytes) {
    if (error_ != 0 || bytes.empty()) {
        return;
    }
    Write({});
    if (error_ != 0) {
        return;
    }
    HandOver();
    while (error_ == 0 && !bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kLargestPiece);
        if (const std::uint32_t error = write_(bytes.substr(0, n)); error != 0) {
            error_ = error;
        }
        bytes.remove_prefix(n);
    }
}

}  // namespace nuvo
