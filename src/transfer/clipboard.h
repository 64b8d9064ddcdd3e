// The process's clipboard object and the placement of the copied text.
#pragma once

#include "transfer/clipboard_api.h"
#include "transfer/text_pieces.h"

namespace nuvo {

class TClipboard {
public:
    TClipboard() = default;
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;

    // The first open makes the owner window and opens the clipboard with it;
    // raises the clipboard failure at once, without retrying, when it cannot.
    void Open();
    // The close that matches the first open closes the clipboard and destroys
    // the owner window.
    void Close();

    // Replaces everything on the clipboard with one CF_TEXT item: the bytes of
    // text and a zero byte. The pieces of text are given back as they are
    // copied into the clipboard's block, so text is empty afterwards. Raises
    // exhausted memory when the block cannot be had, or when the system
    // refuses to take it; after such a refusal the clipboard is empty.
    void SetText(TextPieces& text);

private:
    int openCount_ = 0;
    bool emptied_ = false;
    sys::Handle owner_ = nullptr;
};

// The process's clipboard object, made on first use.
TClipboard& Clipboard();
// Frees it at the end of the run; no clipboard or window call is made.
void FreeClipboard();

void PlaceOnClipboard(TextPieces& text);

}  // namespace nuvo
