// The watch of the clipboard: every new text, as it is copied, to a writer.
#pragma once

#include <functional>
#include <string_view>

namespace nuvo {

// Writes one record: the text and its end, flushed; ends the run itself when
// the writing cannot go on.
using RecordWriter = std::function<void(std::string_view text)>;

// Hands write every text that appears on the clipboard from now on (not the
// one already there): in format (CF_TEXT or CF_UNICODETEXT, the only format
// ever asked for), copied out and the clipboard closed before write is
// called. Skipped: changes with no text or an empty one, a text equal to the
// last one read, content marked private (watch_rules.h), a text that its
// owner promised and did not render. A busy clipboard is tried again until
// it opens or a newer change comes, whose text is read instead.
//
// Listens for changes where the system can (Vista and later); otherwise it
// joins the clipboard viewer chain, which it leaves on every way out. A
// Ctrl+C, Ctrl+Break or a closed console ends the run at once with
// kControlCExit, never in the middle of a record. A window or registration
// that cannot be had raises the clipboard failure. Never returns.
[[noreturn]] void WatchClipboard(unsigned format, const RecordWriter& write);

// Takes the watch out of the viewer chain, if it is in, and waits for that a
// second at most (a neighbour may hang). Safe from any thread, and at any
// time; the end of the run must call it.
void LeaveClipboardChain();

}  // namespace nuvo
