/*
 * Nests opens of the clipboard by a count, so that only the outermost open and its matching close
 * reach the system. The owner window lives as long as that outer pair, or across pairs when it is
 * kept.
 */
#include "clipboard/clipboard.h"

#include "base/failure.h"

namespace nuvo {

namespace {

TClipboard* TheClipboard = nullptr;

}  // namespace

void TClipboard::Open(int retries) {
    if (!TryOpen(retries)) {
        RaiseClipboardBusy(NUVO_HERE);
    }
}

bool TClipboard::TryOpen(int retries) {
    if (openCount_ == 0) {
        if (owner_ == nullptr) {
            owner_ = keepOwner_ ? sys::CreateReaderWindow() : sys::CreateOwnerWindow();
        }
        bool opened = owner_ != nullptr && sys::OpenClipboard(owner_);
        // With retries 2 this makes up to three attempts and two pauses; without a window it makes
        // none.
        for (int attempt = 0; owner_ != nullptr && !opened && attempt < retries; ++attempt) {
            sys::Pause(kBusyRetryStep);
            opened = sys::OpenClipboard(owner_);
        }
        if (!opened) {
            if (owner_ != nullptr && !keepOwner_) {
                sys::DestroyOwnerWindow(owner_);
                owner_ = nullptr;
            }
            return false;
        }
        // Cleared only by the outermost open, so placements nested in one open empty the clipboard
        // once.
        emptied_ = false;
    }
    ++openCount_;
    return true;
}

void TClipboard::Close() {
    // A close without an open is ignored.
    if (openCount_ == 0 || --openCount_ != 0) {
        return;
    }
    sys::CloseClipboard();
    if (!keepOwner_) {
        sys::DestroyOwnerWindow(owner_);
        owner_ = nullptr;
    }
}

TClipboard& Clipboard() {
    if (TheClipboard == nullptr) {
        TheClipboard = new TClipboard;
    }
    return *TheClipboard;
}

void FreeClipboard() {
    delete TheClipboard;
    TheClipboard = nullptr;
}

}  // namespace nuvo
