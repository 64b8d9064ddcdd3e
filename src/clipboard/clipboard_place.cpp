#include <cstdint>
#include <cstring>

#include "base/failure.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_guards.h"

namespace nuvo {

namespace {

// A function of its own, so that the report of a refused hand-over shows an
// address of its own: only after this failure is the clipboard left emptied.
// Wine refuses blocks of about 1.35 GiB although they could be allocated.
__attribute__((noinline)) void HandOver(OwnedBlock& block) {
    if (!sys::SetClipboardData(sys::kTextFormat, block.Get())) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    block.Release();
}

// Without CF_LOCALE beside CF_TEXT, the system stamps the current input
// language (the keyboard's) when the clipboard is closed, and Unicode readers
// get the bytes decoded in that language's code page, so a keyboard switched
// to another language corrupts every non-ASCII byte. The system's default
// locale has the ANSI code page the bytes are in. A failure here is left
// alone: the text is placed, and the system stamps its own locale as before.
void PlaceLocale() {
    OwnedBlock block(sys::GlobalAlloc(sizeof(std::uint32_t)));
    if (block.Get() == nullptr) {
        return;
    }
    {
        const BlockLock lock(block.Get());
        if (lock.Address() == nullptr) {
            return;
        }
        const std::uint32_t locale = sys::SystemLocale();
        std::memcpy(lock.Address(), &locale, sizeof locale);
    }
    if (sys::SetClipboardData(sys::kLocaleFormat, block.Get())) {
        block.Release();
    }
}

}  // namespace

void TClipboard::SetText(TextPieces& text) {
    OpenGuard open(*this);
    PlaceTextBlock(text);
    PlaceLocale();
}

void TClipboard::PlaceTextBlock(TextPieces& text) {
    const std::size_t size = text.Size() + 1;
    OwnedBlock block(sys::GlobalAlloc(size));
    if (block.Get() == nullptr) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    BlockLock lock(block.Get());
    char* to = lock.Address();
    if (to == nullptr) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    text.Drain([&to](std::string_view piece) {
        std::memcpy(to, piece.data(), piece.size());
        to += piece.size();
    });
    *to = '\0';
    // Emptied only now, so that a failure above leaves the old content in place.
    if (!emptied_) {
        sys::EmptyClipboard();
        emptied_ = true;
    }
    // Refused, the block is still ours to free, and the clipboard, emptied
    // above, stays empty: the run must not end as a success.
    HandOver(block);
}

void PlaceOnClipboard(TextPieces& text) { Clipboard().SetText(text); }

}  // namespace nuvo
