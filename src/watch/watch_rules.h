// The rules of nuvop's watch of the clipboard that need no Windows: how a
// record ends, which changes are written, how long a busy clipboard is waited
// for, and when the viewer chain has stopped bringing news.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nuvo {

// How each text written by the watch is ended.
enum class RecordEnd {
    kLine,  // CR LF, unless the text already ends with LF
    kZero,  // one zero, always: a clipboard text holds none, so records are exact
};

// What follows text in its record; wide: text is UTF-16LE and so is the end
// (a zero unit, or CR LF as units). A text that ends in a lone CR is no line
// end yet and gets CR LF.
std::string_view RecordSuffix(std::string_view text, RecordEnd end, bool wide);

// What a change of the clipboard says of itself through the registered
// formats that programs add to keep their content out of monitors, histories
// and clouds.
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

// Whether the content must not be written: either presence mark, or a
// permission that refuses; a permission that cannot be read refuses too, as
// the program that set it meant something by it.
bool IsPrivate(const PrivacyMarks& marks);

// The last text read, against which the next one is compared, so that one
// copy is written once however many notifications it brings. Changes that are
// not written (no text, private content) leave it as it was: the records
// never show that something came between two equal texts.
class RecordFilter {
public:
    // Whether text is to be written: true unless it equals the last text
    // taken; takes it as the last either way.
    bool Take(std::string_view text);

private:
    bool seen_ = false;
    std::string last_;
};

// The wait before the attempt-th retry (from 0) to open a busy clipboard:
// short at first, for a reader that closes soon, then no more than 50 ms.
unsigned BusyRetryDelay(unsigned attempt);

// The viewer chain's health, from samples of the clipboard's sequence number
// taken every kChainCheckMs: a neighbour that exits without leaving the chain
// or does not pass messages on cuts off the viewers behind it, whose
// notifications then stop while the clipboard goes on changing.
inline constexpr unsigned kChainCheckMs = 250;

class ChainCheck {
public:
    explicit ChainCheck(std::uint32_t sequence) : handled_(sequence) {}

    struct Sample {
        bool read;  // a change that no one has handled: read it now
        bool cut;   // the chain is cut off: join it again
    };

    // A change has been handled (read or skipped) at sequence.
    void Handled(std::uint32_t sequence) { handled_ = sequence; }
    // A notification came through the chain.
    void Notified() { notified_ = true; }
    // The periodic sample. A change found unhandled is read at once, whether
    // its notification is only on its way or will never come; the chain is
    // taken as cut once two such changes have come with no notification
    // since the first, so that one notification late by chance is no cut.
    Sample Sampled(std::uint32_t sequence);

private:
    std::uint32_t handled_;
    bool notified_ = false;
    unsigned unannounced_ = 0;
};

}  // namespace nuvo
