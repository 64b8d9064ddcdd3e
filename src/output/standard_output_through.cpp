#include <algorithm>

#include "base/failure.h"
#include "output/standard_output.h"

namespace nuvo {

void OutputBuffer::WriteThrough(std::string_view bytes, const LeadBytes& lead) {
    if (IoResult != 0 || bytes.empty()) {
        return;
    }
    Write({});
    if (IoResult != 0) {
        return;
    }
    HandOver();
    const bool console = kind_ == OutputKind::Console;
    const std::size_t largest = console ? kLargestConsolePiece : kLargestPiece;
    while (IoResult == 0 && !bytes.empty()) {
        std::size_t n = std::min(bytes.size(), largest);
        if (console && n < bytes.size() && IsTrailByte(bytes, n, lead)) {
            --n;
        }
        if (const std::uint32_t error = write_(bytes.substr(0, n)); error != 0) {
            IoResult = error;
        }
        bytes.remove_prefix(n);
    }
}

}  // namespace nuvo
