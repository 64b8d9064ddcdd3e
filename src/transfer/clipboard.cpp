#include "transfer/clipboard.h"

#include <cstdint>
#include <cstring>

#include "base/failure.h"

namespace nuvo {

namespace {

TClipboard* TheClipboard = nullptr;

class OpenGuard {
public:
    explicit OpenGuard(TClipboard& clipboard) : clipboard_(clipboard) { clipboard_.Open(); }
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;
    ~OpenGuard() { clipboard_.Close(); }

private:
    TClipboard& clipboard_;
};

// Frees the block unless the clipboard has taken it.
class OwnedBlock {
public:
    explicit OwnedBlock(sys::Handle block) : block_(block) {}
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() {
        if (block_ != nullptr) {
            sys::GlobalFree(block_);
        }
    }
    sys::Handle Get() const { return block_; }
    void Release() { block_ = nullptr; }

private:
    sys::Handle block_;
};

class BlockLock {
public:
    explicit BlockLock(sys::Handle block) : block_(block), address_(sys::GlobalLock(block)) {}
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
    ~BlockLock() {
        if (address_ != nullptr) {
            sys::GlobalUnlock(block_);
        }
    }
    char* Address() const { return static_cast<char*>(address_); }

private:
    sys::Handle block_;
    void* address_;
};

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

void TClipboard::Open() {
    if (openCount_ == 0) {
        owner_ = sys::CreateOwnerWindow();
        if (owner_ == nullptr || !sys::OpenClipboard(owner_)) {
            if (owner_ != nullptr) {
                sys::DestroyOwnerWindow(owner_);
                owner_ = nullptr;
            }
            RaiseClipboardBusy(NUVO_HERE);
        }
        emptied_ = false;
    }
    ++openCount_;
}

void TClipboard::Close() {
    if (openCount_ == 0 || --openCount_ != 0) {
        return;
    }
    sys::CloseClipboard();
    sys::DestroyOwnerWindow(owner_);
    owner_ = nullptr;
}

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

void TClipboard::GetText(const std::function<void(std::string_view text)>& use) {
    OpenGuard open(*this);
    const sys::Handle block = sys::GetClipboardData(sys::kTextFormat);
    if (block == nullptr) {
        return;
    }
    const std::size_t size = sys::GlobalSize(block);
    if (size == 0) {
        return;
    }
    const BlockLock lock(block);
    const char* bytes = lock.Address();
    if (bytes == nullptr) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    // Another program's block need not end in a zero byte; nothing past its
    // size is read.
    const void* zero = std::memchr(bytes, '\0', size);
    use(std::string_view(bytes, zero != nullptr ? static_cast<const char*>(zero) - bytes : size));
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

void PlaceOnClipboard(TextPieces& text) { Clipboard().SetText(text); }

void ReadClipboardText(const std::function<void(std::string_view text)>& use) {
    Clipboard().GetText(use);
}

}  // namespace nuvo
