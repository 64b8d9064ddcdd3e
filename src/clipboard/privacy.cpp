#include "clipboard/privacy.h"

#include "base/failure.h"
#include "clipboard/clipboard_api.h"

namespace nuvo {

bool IsPrivate(const PrivacyMarks& marks) {
    const auto refuses = [](Permission p) {
        return p == Permission::kRefused || p == Permission::kUnreadable;
    };
    return marks.excludeFromMonitor || marks.viewerIgnore || refuses(marks.history) ||
           refuses(marks.cloud);
}

PrivacyFormats RegisterPrivacyFormats() {
    const PrivacyFormats formats = {
        sys::RegisterFormat("ExcludeClipboardContentFromMonitorProcessing"),
        sys::RegisterFormat("Clipboard Viewer Ignore"),
        sys::RegisterFormat("CanIncludeInClipboardHistory"),
        sys::RegisterFormat("CanUploadToCloudClipboard")};
    if (formats.excludeFromMonitor == 0 || formats.viewerIgnore == 0 || formats.history == 0 ||
        formats.cloud == 0) {
        RaiseClipboardBusy(NUVO_HERE);
    }
    return formats;
}

}  // namespace nuvo
