/*
 * Judges clipboard content from its marks, format numbers, owner and sequence number alone,
 * without reading the content itself.
 */
#include "clipboard/privacy.h"

#include <cstddef>

namespace nuvo {

bool IsPrivate(const PrivacyMarks& marks) {
    const auto refuses = [](Permission p) {
        return p == Permission::kRefused || p == Permission::kUnreadable;
    };
    return marks.excludeFromMonitor || marks.viewerIgnore || refuses(marks.history) ||
           refuses(marks.cloud);
}

bool IsLeftOfPrivate(const PrivateContent& last, const std::vector<unsigned>& formats,
                     const void* owner, std::uint32_t sequence) {
    // Compared by difference: the number wraps.
    if (last.owner == nullptr || owner != nullptr ||
        sequence - last.sequence > kDropSequenceSteps || formats.size() >= last.formats.size()) {
        return false;
    }
    // formats in last's order, each at most once: a subsequence.
    std::size_t at = 0;
    // With last holding 13, 1, 16, a list of 13, 16 passes by skipping 1, while 16, 13 fails,
    // since at never moves back.
    for (const unsigned format : formats) {
        while (at < last.formats.size() && last.formats[at] != format) {
            ++at;
        }
        if (at == last.formats.size()) {
            return false;
        }
        ++at;
    }
    // An empty list also ends here, as content of which nothing remains.
    return true;
}

}  // namespace nuvo
