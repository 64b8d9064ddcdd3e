/*
 * The suffix and delay functions keep no state; the filter and the chain check judge each call by
 * the ones before it.
 */
#include "watch/watch_rules.h"

namespace nuvo {

std::string_view RecordSuffix(std::string_view text, RecordEnd end, bool wide) {
    using namespace std::string_view_literals;
    if (end == RecordEnd::kZero) {
        // The sv literal counts its zeros; a view made from a plain char pointer would be empty.
        return wide ? "\0\0"sv : "\0"sv;
    }
    const std::string_view lineFeed = wide ? "\n\0"sv : "\n"sv;
    // In a wide text of odd size the last two bytes straddle units, so a match there is no line
    // feed.
    if (text.size() >= lineFeed.size() && text.substr(text.size() - lineFeed.size()) == lineFeed &&
        (!wide || text.size() % 2 == 0)) {
        return {};
    }
    return wide ? "\r\0\n\0"sv : "\r\n"sv;
}

bool RecordFilter::Take(const TextDigest& digest) {
    if (seen_ && digest == last_) {
        return false;
    }
    last_ = digest;
    seen_ = true;
    return true;
}

unsigned BusyRetryDelay(unsigned attempt) {
    constexpr unsigned kLongest = 50;
    // Gives 1, 2, 4, 8, 16, 32, then 50; testing attempt first keeps the shift within the width of
    // unsigned.
    return attempt >= 6 ? kLongest : (1u << attempt < kLongest ? 1u << attempt : kLongest);
}

ChainCheck::Sample ChainCheck::Sampled(std::uint32_t sequence) {
    const bool changed = sequence != handled_;
    if (notified_) {
        notified_ = false;
        unannounced_ = 0;
        return {changed, false};
    }
    // An unchanged sample leaves the count alone, so quiet spells between two unannounced changes
    // do not delay the cut.
    if (!changed) {
        return {false, false};
    }
    ++unannounced_;
    const bool cut = unannounced_ >= 2;
    if (cut) {
        unannounced_ = 0;
    }
    return {true, cut};
}

}  // namespace nuvo
