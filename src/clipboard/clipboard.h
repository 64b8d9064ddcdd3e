// The process's clipboard object and the placement of the copied text; the
// reading is fetch.h's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/clipboard_api.h"
#include "text/text_pieces.h"

namespace nuvo {

// A reading that meets a clipboard held open by another program tries again
// this often, this many milliseconds apart: about a second in all, the time a
// clipboard manager or a history takes to read what was just copied.
inline constexpr int kBusyRetries = 50;
inline constexpr unsigned kBusyRetryStep = 20;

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
    // The same, false instead of the failure.
    bool TryOpen(int retries = 0);
    // Makes a message-only owner window now, on the calling thread, and
    // keeps it from one open to the next: a reader that opens the clipboard
    // for every copy saves the window's making, milliseconds under Wine. Its
    // thread must take its messages; the process's end destroys it.
    void KeepOwnerWindow() {
        keepOwner_ = true;
        owner_ = sys::CreateReaderWindow();
    }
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

    // Places items, each a format and its block's bytes, as the clipboard's
    // whole content in one open. Every block is made before the clipboard is
    // emptied, so that a block that cannot be had leaves it as it was (the
    // out-of-memory failure); a block the system refuses is that failure
    // too, from a place of its own, with the clipboard emptied.
    struct Item {
        unsigned format;
        std::string_view bytes;
    };
    void SetItems(const std::vector<Item>& items);

private:
    void PlaceTextBlock(TextPieces& text);

    int openCount_ = 0;
    bool emptied_ = false;
    bool keepOwner_ = false;
    sys::Handle owner_ = nullptr;
};

// The process's clipboard object, made on first use.
TClipboard& Clipboard();
// Frees it at the end of the run; no clipboard or window call is made.
void FreeClipboard();

void PlaceOnClipboard(TextPieces& text);
void PlaceItemsOnClipboard(const std::vector<TClipboard::Item>& items);
// The text in a clipboard block of size bytes: up to its first zero byte, or
// for a Unicode (UTF-16LE) text its first zero unit and in whole units; the
// whole block when it holds no zero, as another program's block need not.
// Nothing past size is read.
std::string_view TextInBlock(const char* bytes, std::size_t size, bool unicode);
// The length of the first piece of text that reading hands over: all of it up
// to limit bytes; else limit, in whole UTF-16 units when unicode, less the
// last unit when it is a high surrogate.
std::size_t CopyPieceLength(std::string_view text, std::size_t limit, bool unicode);

}  // namespace nuvo
