/*
 * Cuts the file name from a path in double-byte text, where a separator's value may be a
 * character's second byte.
 */
#include "base/ansi.h"

namespace nuvo {

LeadBytes ShiftJisLeadBytes() {
    LeadBytes lead;
    lead.AddRange(0x81, 0x9F);
    lead.AddRange(0xE0, 0xFC);
    return lead;
}

bool IsTrailByte(std::string_view text, std::size_t index, const LeadBytes& lead) {
    std::size_t run = 0;
    while (run < index && lead(text[index - run - 1])) {
        ++run;
    }
    // Lead-range bytes before index pair off: 83 5C gives run 1, so 5C is a trail; 83 83 5C gives
    // 2, so it stands alone.
    return run % 2 == 1;
}

std::string_view FileNamePart(std::string_view path, std::string_view separators,
                              const LeadBytes& lead) {
    for (std::size_t i = path.size(); i-- > 0;) {
        if (separators.find(path[i]) != std::string_view::npos && !IsTrailByte(path, i, lead)) {
            // Empty when the path ends in a separator.
            return path.substr(i + 1);
        }
    }
    return path;
}

}  // namespace nuvo
