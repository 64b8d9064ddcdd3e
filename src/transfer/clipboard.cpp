#include "transfer/clipboard.h"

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

// The process's own memory that a copy of the clipboard's text lies in.
class OwnedMemory {
public:
    OwnedMemory() = default;
    OwnedMemory(const OwnedMemory&) = delete;
    OwnedMemory& operator=(const OwnedMemory&) = delete;
    ~OwnedMemory() {
        if (memory_ != nullptr) {
            sys::GiveBackMemory(memory_);
        }
    }
    void Take(std::size_t size) { memory_ = static_cast<char*>(sys::TakeMemory(size)); }
    char* Get() const { return memory_; }

private:
    char* memory_ = nullptr;
};

std::string_view AnsiTextIn(const char* bytes, std::size_t size) {
    const void* zero = std::memchr(bytes, '\0', size);
    return {bytes, zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
                                   : size};
}

// Whole UTF-16 units up to the first zero unit; an odd last byte is no unit.
std::string_view UnicodeTextIn(const char* bytes, std::size_t size) {
    std::size_t n = 0;
    while (n + 1 < size && (bytes[n] != 0 || bytes[n + 1] != 0)) {
        n += 2;
    }
    return {bytes, n};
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

void TClipboard::GetText(unsigned format,
                         const std::function<void(std::string_view text)>& use) {
    OwnedMemory copy;
    std::string_view text;
    {
        OpenGuard open(*this);
        const sys::Handle block = sys::GetClipboardData(format);
        if (block == nullptr) {
            // The system asks a delayed-rendering owner for the text and
            // gives null when it does not answer: a text that is there but
            // could not be had is no empty clipboard.
            if (sys::IsClipboardFormatAvailable(sys::kTextFormat) ||
                sys::IsClipboardFormatAvailable(sys::kOemTextFormat) ||
                sys::IsClipboardFormatAvailable(sys::kUnicodeTextFormat)) {
                RaiseClipboardBusy(NUVO_HERE);
            }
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
        // Another program's block need not end in a zero; nothing past its
        // size is read.
        const std::string_view blockText =
            format == sys::kUnicodeTextFormat ? UnicodeTextIn(bytes, size) : AnsiTextIn(bytes, size);
        copy.Take(blockText.size());
        if (copy.Get() == nullptr) {
            use(blockText);
            return;
        }
        std::memcpy(copy.Get(), blockText.data(), blockText.size());
        text = std::string_view(copy.Get(), blockText.size());
    }
    use(text);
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

void ReadClipboardText(unsigned format, const std::function<void(std::string_view text)>& use) {
    Clipboard().GetText(format, use);
}

}  // namespace nuvo
