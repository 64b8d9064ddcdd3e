#include <cstring>

#include "base/failure.h"
#include "transfer/clipboard.h"
#include "transfer/clipboard_guards.h"

namespace nuvo {

void TClipboard::SetText(TextPieces& text) {
    OpenGuard open(*this);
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
    // Wine refuses blocks of about 1.35 GiB although they could be
    // allocated. The block is then still ours to free, and the clipboard,
    // emptied above, stays empty: the run must not end as a success.
    if (!sys::SetClipboardData(sys::kTextFormat, block.Get())) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    block.Release();
}

void PlaceOnClipboard(TextPieces& text) { Clipboard().SetText(text); }

}  // namespace nuvo
