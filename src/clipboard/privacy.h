// The registered formats that programs add to keep their content out of
// clipboard monitors, histories and clouds, and what they say together.
#pragma once

#include <cstdint>
#include <vector>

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

// The content last skipped as private, as far as it can be told without
// reading it: its formats in the clipboard's order, its owner window, and
// the clipboard's sequence number once it was seen.
struct PrivateContent {
    std::vector<unsigned> formats;
    const void* owner = nullptr;  // null: none, or nothing skipped
    std::uint32_t sequence = 0;
};

// The most the sequence number moves when an owner that ends takes its
// promised formats along. A copy moves it further: its emptying, each item
// placed and its close each count.
inline constexpr std::uint32_t kDropSequenceSteps = 2;

// Whether the clipboard now (formats listed, owner its owner window,
// sequence its number) is what is left of last after its owner ended: a mark
// that was only promised goes with its owner, and the system says the
// clipboard changed, though nothing was copied. So it is when last had an
// owner and the clipboard has none now (its window is gone), the sequence
// number moved no further than such a drop moves it, and formats are last's
// in the same order less some: only taken away, nothing emptied or placed.
bool IsLeftOfPrivate(const PrivateContent& last, const std::vector<unsigned>& formats,
                     const void* owner, std::uint32_t sequence);

// Registers the four names (the system gives a registered name the same
// number in every program); raises the clipboard failure when it cannot.
PrivacyFormats RegisterPrivacyFormats();

}  // namespace nuvo
