// The registered formats that programs add to keep their content out of
// clipboard monitors, histories and clouds, and what they say together.
#pragma once

namespace nuvo {

// What a permission format says of itself.
enum class Permission {
    kAbsent,      // not listed
    kAllowed,     // listed, holding a value other than 0
    kRefused,     // listed, holding 0
    kUnreadable,  // listed, but no value of four bytes could be had
};

struct PrivacyMarks {
    bool excludeFromMonitor = false;  // "ExcludeClipboardContentFromMonitorProcessing" listed
    bool viewerIgnore = false;        // "Clipboard Viewer Ignore" listed
    Permission history = Permission::kAbsent;  // "CanIncludeInClipboardHistory"
    Permission cloud = Permission::kAbsent;    // "CanUploadToCloudClipboard"
};

// Whether the content must not be read: either presence mark, or a
// permission that refuses; a permission that cannot be read refuses too, as
// the program that set it meant something by it.
bool IsPrivate(const PrivacyMarks& marks);

// The numbers the system gave the four marks' names.
struct PrivacyFormats {
    unsigned excludeFromMonitor = 0;
    unsigned viewerIgnore = 0;
    unsigned history = 0;
    unsigned cloud = 0;
};

// Registers the four names (the system gives a registered name the same
// number in every program); raises the clipboard failure when it cannot.
PrivacyFormats RegisterPrivacyFormats();

}  // namespace nuvo
