// The process's clipboard object: the placement of the copied text, and the
// reading of the clipboard's text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/clipboard_api.h"
#include "clipboard/file_list.h"
#include "text/text_pieces.h"

namespace nuvo {

// A reading that meets a clipboard held open by another program tries again
// this often, this many milliseconds apart: about a second in all, the time a
// clipboard manager or a history takes to read what was just copied.
inline constexpr int kBusyRetries = 50;
inline constexpr unsigned kBusyRetryStep = 20;

// What one reading of the clipboard's text may do besides reading.
struct ReadOptions {
    // Further attempts to open a busy clipboard (kBusyRetries for a one-shot read).
    int busyRetries = 0;
    // Called once the system has answered every request for the clipboard's
    // data, before any of the text is used: an owner that renders its text
    // late keeps those requests waiting. It need not return.
    std::function<void()> answered;
};

struct ClipboardFormat {
    unsigned format;
    std::u16string registeredName;
};

class TClipboard {
public:
    static constexpr std::size_t kCopyPieceSize = std::size_t{16} << 20;

    TClipboard() = default;
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;

    // The first open makes the owner window and opens the clipboard with it;
    // raises the clipboard failure when it cannot, at once, or after retries
    // further attempts kBusyRetryStep milliseconds apart.
    void Open(int retries = 0);
    // The close that matches the first open closes the clipboard and destroys
    // the owner window.
    void Close();

    // Replaces everything on the clipboard with one CF_TEXT item: the bytes of
    // text and a zero byte; CF_LOCALE beside it says the system's locale, and
    // when text is well-formed UTF-8 beyond ASCII, CF_UNICODETEXT holds it
    // decoded (never a failure: without that block CF_TEXT stands alone). The
    // pieces of text are given back as they are copied into the clipboard's
    // block, so text is empty afterwards. Raises exhausted memory when the
    // block cannot be had, or, from a place of its own, when the system
    // refuses to take it; after such a refusal the clipboard is empty.
    void SetText(TextPieces& text);

    // Hands use the bytes of the text item of format (sys::kTextFormat or
    // sys::kUnicodeTextFormat) up to its first zero byte or zero UTF-16 unit
    // (the whole block when it holds none; a Unicode text in whole units).
    // The text is copied into the process's own memory and the clipboard
    // closed before use is called, so that a slow writer keeps no other
    // program out; the copy is handed over in pieces of kCopyPieceSize bytes
    // at most, in order, a Unicode one never between the two halves of a
    // surrogate pair (see CopyPieceLength). Only when that memory cannot be
    // had is use called once with the text in place in the locked block,
    // while the clipboard is open. use is not called when the clipboard
    // holds no text. A text format that is listed but not delivered (an owner
    // that does not render it) raises the failure for a text not delivered,
    // and a clipboard still busy after options.busyRetries the clipboard
    // failure; a block that cannot be locked raises the failure for exhausted
    // memory, as in placement. Nothing on the clipboard changes. False when the clipboard
    // holds no text (not even an empty one), so that use was not called.
    //
    // A Unicode text that is listed but not delivered while a CF_TEXT item is
    // there (the system's conversion of a very large text fails) is that
    // item's bytes decoded through the code page of the clipboard's
    // CF_LOCALE, or the ANSI code page when it names none, a piece at a time
    // and never between the two bytes of a character, after the same copy.
    bool GetText(unsigned format, const std::function<void(std::string_view text)>& use,
                 const ReadOptions& options = {});

    // Hands use the file list on the clipboard (CF_HDROP, as files copied in
    // a file manager leave it), copied into the process's memory and parsed
    // once the clipboard is closed; false, without calling use, when the
    // clipboard holds none. Undelivered and unlockable blocks raise as for
    // GetText. Nothing on the clipboard changes.
    bool GetFileList(const std::function<void(const FileList& list)>& use,
                     const ReadOptions& options = {});

    // The formats on the clipboard, in the order it enumerates them, each
    // with the name a registered format was given (empty for others). Asks
    // for no data, so that nothing promised is rendered.
    std::vector<ClipboardFormat> GetFormats(int busyRetries = 0);

private:
    void PlaceTextBlock(TextPieces& text);

    int openCount_ = 0;
    bool emptied_ = false;
    sys::Handle owner_ = nullptr;
};

// The process's clipboard object, made on first use.
TClipboard& Clipboard();
// Frees it at the end of the run; no clipboard or window call is made.
void FreeClipboard();

void PlaceOnClipboard(TextPieces& text);
// The text in a clipboard block of size bytes: up to its first zero byte, or
// for a Unicode (UTF-16LE) text its first zero unit and in whole units; the
// whole block when it holds no zero, as another program's block need not.
// Nothing past size is read.
std::string_view TextInBlock(const char* bytes, std::size_t size, bool unicode);
// The length of the first piece of text that reading hands over: all of it up
// to limit bytes; else limit, in whole UTF-16 units when unicode, less the
// last unit when it is a high surrogate.
std::size_t CopyPieceLength(std::string_view text, std::size_t limit, bool unicode);

bool ReadClipboardText(unsigned format, const std::function<void(std::string_view text)>& use,
                       const ReadOptions& options = {});
bool ReadClipboardFiles(const std::function<void(const FileList& list)>& use,
                        const ReadOptions& options = {});
std::vector<ClipboardFormat> ListClipboardFormats(int busyRetries = 0);

}  // namespace nuvo
