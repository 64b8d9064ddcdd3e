#include <cstdint>
#include <cstring>
#include <vector>

#include "base/failure.h"
#include "base/wide_text.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_guards.h"

namespace nuvo {

namespace {

// What the bytes that reading copies out are, and what use is given of them.
struct TextForm {
    bool unicode = false;  // whole UTF-16 units, a surrogate pair never cut
    bool decoded = false;  // ANSI bytes, handed over as UTF-16 decoded through codePage
    unsigned codePage = 0;
    LeadBytes lead;
};

constexpr unsigned kUtf8CodePage = 65001;

// The longest start of text, at most limit bytes, that ends on a whole UTF-8
// sequence; UTF-8 as the ANSI code page has no lead bytes to ask for.
std::size_t WholeUtf8Length(std::string_view text, std::size_t limit) {
    std::size_t start = limit;
    while (start > 0 && limit - start < 3 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0) {
        return limit;
    }
    const unsigned char first = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return start - 1 + length > limit ? start - 1 : limit;
}

std::size_t PieceLength(std::string_view text, std::size_t limit, const TextForm& form) {
    if (!form.decoded || text.size() <= limit) {
        return CopyPieceLength(text, limit, form.unicode);
    }
    const std::size_t n = form.codePage == kUtf8CodePage
                              ? WholeUtf8Length(text, limit)
                              : WholeCharacterLength(text.substr(0, limit), form.lead);
    return n != 0 ? n : limit;
}

// The bytes decoded at once for a text that is handed over decoded.
constexpr std::size_t kDecodedPieceSize = 32 * 1024;

// Hands text to use as form says: as it is, or decoded a piece at a time (an
// empty text as one empty piece, as a text that is handed over as it is).
void HandOver(std::string_view text, const TextForm& form,
              const std::function<void(std::string_view text)>& use) {
    if (!form.decoded) {
        use(text);
        return;
    }
    std::vector<char16_t> units(kDecodedPieceSize);
    do {
        const std::size_t n = PieceLength(text, kDecodedPieceSize, form);
        const std::size_t count = sys::DecodeAnsi(form.codePage, text.substr(0, n), units.data());
        use({reinterpret_cast<const char*>(units.data()), count * sizeof(char16_t)});
        text.remove_prefix(n);
    } while (!text.empty());
}

// The code page of the clipboard's CF_LOCALE, whose language the system
// itself would decode CF_TEXT in; the ANSI code page when it has none.
unsigned ClipboardCodePage() {
    if (const sys::Handle block = sys::GetClipboardData(sys::kLocaleFormat)) {
        if (sys::GlobalSize(block) >= sizeof(std::uint32_t)) {
            const BlockLock lock(block);
            if (lock.Address() != nullptr) {
                std::uint32_t locale = 0;
                std::memcpy(&locale, lock.Address(), sizeof locale);
                if (const unsigned codePage = sys::CodePageOfLocale(locale)) {
                    return codePage;
                }
            }
        }
    }
    return sys::AnsiCodePage();
}

TextForm DecodedForm() {
    TextForm form;
    form.decoded = true;
    form.codePage = ClipboardCodePage();
    form.lead = sys::LeadBytesOf(form.codePage);
    return form;
}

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
    bool Copy(std::string_view text, const TextForm& form) {
        pieces_.reserve(text.size() / TClipboard::kCopyPieceSize + 2);
        do {
            const std::size_t n = PieceLength(text, TClipboard::kCopyPieceSize, form);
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
    void Use(const std::function<void(std::string_view text)>& use, const TextForm& form) {
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            HandOver(pieces_[i], form, use);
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

}  // namespace

bool TClipboard::GetText(unsigned format, const std::function<void(std::string_view text)>& use,
                         const ReadOptions& options) {
    CopiedText copy;
    TextForm form;
    form.unicode = format == sys::kUnicodeTextFormat;
    {
        OpenGuard open(*this, options.busyRetries);
        sys::Handle block = sys::GetClipboardData(format);
        if (block == nullptr && form.unicode &&
            sys::IsClipboardFormatAvailable(sys::kUnicodeTextFormat)) {
            // Listed and not delivered: the system could not convert the
            // text (one of a gigabyte), or its owner does not render it.
            block = sys::GetClipboardData(sys::kTextFormat);
            if (block != nullptr) {
                form = DecodedForm();
            }
        }
        if (options.answered) {
            options.answered();
        }
        if (block == nullptr) {
            // The system asks a delayed-rendering owner for the text and
            // gives null when it does not answer: a text that is there but
            // could not be had is no empty clipboard.
            if (sys::IsClipboardFormatAvailable(sys::kTextFormat) ||
                sys::IsClipboardFormatAvailable(sys::kOemTextFormat) ||
                sys::IsClipboardFormatAvailable(sys::kUnicodeTextFormat)) {
                RaiseTextNotDelivered(NUVO_HERE);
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
        const std::string_view blockText = TextInBlock(bytes, size, form.unicode);
        if (!copy.Copy(blockText, form)) {
            HandOver(blockText, form, use);
            return true;
        }
    }
    copy.Use(use, form);
    return true;
}

std::string_view TextInBlock(const char* bytes, std::size_t size, bool unicode) {
    if (!unicode) {
        // memchr wants a block even for no bytes; an empty one may have none.
        const void* zero = size != 0 ? std::memchr(bytes, '\0', size) : nullptr;
        return {bytes, zero != nullptr
                           ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
                           : size};
    }
    // Whole UTF-16 units up to the first zero unit; an odd last byte is no unit.
    std::size_t n = 0;
    while (n + 1 < size && (bytes[n] != 0 || bytes[n + 1] != 0)) {
        n += 2;
    }
    return {bytes, n};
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

bool ReadClipboardText(unsigned format, const std::function<void(std::string_view text)>& use,
                       const ReadOptions& options) {
    return Clipboard().GetText(format, use, options);
}

}  // namespace nuvo
