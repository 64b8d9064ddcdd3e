#include <cstring>
#include <vector>

#include "base/failure.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_guards.h"

namespace nuvo {

namespace {

// The copy of the clipboard's text in the process's own memory, in pieces: a
// 32-bit process that holds the clipboard's block of a gigabyte seldom finds a
// second such block beside it, but finds room for the same bytes in pieces.
class CopiedText {
public:
    CopiedText() = default;
    CopiedText(const CopiedText&) = delete;
    CopiedText& operator=(const CopiedText&) = delete;
    ~CopiedText() { GiveBack(); }

    // Copies text piece by piece; false, with nothing held, when the memory
    // for a piece cannot be had. An empty text is one empty piece.
    bool Copy(std::string_view text, bool unicode) {
        pieces_.reserve(text.size() / TClipboard::kCopyPieceSize + 2);
        do {
            const std::size_t n = CopyPieceLength(text, TClipboard::kCopyPieceSize, unicode);
            char* piece = static_cast<char*>(sys::TakeMemory(n));
            if (piece == nullptr) {
                GiveBack();
                return false;
            }
            std::memcpy(piece, text.data(), n);
            pieces_.push_back({piece, n});
            text.remove_prefix(n);
        } while (!text.empty());
        return true;
    }

    // Hands the pieces to use in order, each given back once used.
    void Use(const std::function<void(std::string_view text)>& use) {
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            use(pieces_[i]);
            sys::GiveBackMemory(const_cast<char*>(pieces_[i].data()));
            pieces_[i] = {};
        }
        pieces_.clear();
    }

private:
    void GiveBack() {
        for (const std::string_view piece : pieces_) {
            if (piece.data() != nullptr) {
                sys::GiveBackMemory(const_cast<char*>(piece.data()));
            }
        }
        pieces_.clear();
    }

    std::vector<std::string_view> pieces_;
};

std::string_view AnsiTextIn(const char* bytes, std::size_t size) {
    const void* zero = std::memchr(bytes, '\0', size);
    return {bytes, zero != nullptr
                       ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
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

bool TClipboard::GetText(unsigned format, const std::function<void(std::string_view text)>& use) {
    CopiedText copy;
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
            return false;
        }
        const std::size_t size = sys::GlobalSize(block);
        if (size == 0) {
            return true;
        }
        const BlockLock lock(block);
        const char* bytes = lock.Address();
        if (bytes == nullptr) {
            RaiseOutOfMemory(NUVO_HERE);
        }
        // Another program's block need not end in a zero; nothing past its
        // size is read.
        const std::string_view blockText = format == sys::kUnicodeTextFormat
                                               ? UnicodeTextIn(bytes, size)
                                               : AnsiTextIn(bytes, size);
        if (!copy.Copy(blockText, format == sys::kUnicodeTextFormat)) {
            use(blockText);
            return true;
        }
    }
    copy.Use(use);
    return true;
}

std::size_t CopyPieceLength(std::string_view text, std::size_t limit, bool unicode) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t n = unicode ? limit & ~std::size_t{1} : limit;
    // A high surrogate (D800-DBFF, little-endian) stays with the low one after it.
    if (unicode && n >= 2 && (static_cast<unsigned char>(text[n - 1]) & 0xFC) == 0xD8) {
        n -= 2;
    }
    return n;
}

bool ReadClipboardText(unsigned format, const std::function<void(std::string_view text)>& use) {
    return Clipboard().GetText(format, use);
}

}  // namespace nuvo
