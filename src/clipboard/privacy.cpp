#include "clipboard/privacy.h"

namespace nuvo {

bool IsPrivate(const PrivacyMarks& marks) {
    const auto refuses = [](Permission p) {
        return p == Permission::kRefused || p == Permission::kUnreadable;
    };
    return marks.excludeFromMonitor || marks.viewerIgnore || refuses(marks.history) ||
           refuses(marks.cloud);
}

}  // namespace nuvo
