#include "watch/watch_rules.h"

namespace nuvo {

std::string_view RecordSuffix(std::string_view text, RecordEnd end, bool wide) {
    using namespace std::string_view_literals;
    if (end == RecordEnd::kZero) {
        return wide ? "\0\0"sv : "\0"sv;
    }
    const std::string_view lineFeed = wide ? "\n\0"sv : "\n"sv;
    if (text.size() >= lineFeed.size() && text.substr(text.size() - lineFeed.size()) == lineFeed &&
        (!wide || text.size() % 2 == 0)) {
        return {};
    }
    return wide ? "\r\0\n\0"sv : "\r\n"sv;
}

bool IsPrivate(const PrivacyMarks& marks) {
    const auto refuses = [](Permission p) {
        return p == Permission::kRefused || p == Permission::kUnreadable;
    };
    return marks.excludeFromMonitor || marks.viewerIgnore || refuses(marks.history) ||
           refuses(marks.cloud);
}

bool RecordFilter::Take(std::string_view text) {
    if (seen_ && text == last_) {
        return false;
    }
    last_.assign(text);
    seen_ = true;
    return true;
}

unsigned BusyRetryDelay(unsigned attempt) {
    constexpr unsigned kLongest = 50;
    return attempt >= 6 ? kLongest : (1u << attempt < kLongest ? 1u << attempt : kLongest);
}

ChainCheck::Sample ChainCheck::Sampled(std::uint32_t sequence) {
    const bool changed = sequence != handled_;
    if (notified_) {
        notified_ = false;
        unannounced_ = 0;
        return {changed, false};
    }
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
