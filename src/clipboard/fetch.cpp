#include "clipboard/fetch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "base/wide_text.h"
#include "clipboard/clipboard_guards.h"
#include "clipboard/format_names.h"

namespace nuvo {

Failure FetchFailure(FetchOutcome outcome, const void* place) {
    switch (outcome) {
        case FetchOutcome::kBusy: return {"Exception", kClipboardBusyMessage, 0, place};
        case FetchOutcome::kTextNotDelivered:
        case FetchOutcome::kGivenUp: return {"Exception", kTextNotDeliveredMessage, 0, place};
        case FetchOutcome::kFileListNotDelivered:
            return {"Exception", kFileListNotDeliveredMessage, 0, place};
        case FetchOutcome::kBlockNotDelivered:
            return {"Exception", kDataNotDeliveredMessage, 0, place};
        case FetchOutcome::kOutOfMemory: return OutOfMemoryFailure(place);
        default: return {nullptr, 0, 0, place};
    }
}

bool IsFetchFailure(FetchOutcome outcome) { return FetchFailure(outcome, nullptr).kind != nullptr; }

PrivacyFormats RegisterPrivacyFormats() {
    const PrivacyFormats formats = {sys::RegisterFormat(
                                        "ExcludeClipboardContentFromMonitorProcessing"),
                                    sys::RegisterFormat("Clipboard Viewer Ignore"),
                                    sys::RegisterFormat("CanIncludeInClipboardHistory"),
                                    sys::RegisterFormat("CanUploadToCloudClipboard")};
    if (formats.excludeFromMonitor == 0 || formats.viewerIgnore == 0 || formats.history == 0 ||
        formats.cloud == 0) {
        RaiseClipboardBusy(NUVO_HERE);
    }
    return formats;
}

namespace {

// The bytes decoded at once for a text that is handed over decoded.
constexpr std::size_t kDecodedPieceSize = 32 * 1024;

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

// A permission's value; asked for only when listed, and set by programs as
// data at once, so no renderer is woken for it.
Permission PermissionOf(unsigned format) {
    if (!sys::IsClipboardFormatAvailable(format)) {
        return Permission::kAbsent;
    }
    const sys::Handle block = sys::GetClipboardData(format);
    if (block == nullptr || sys::GlobalSize(block) < sizeof(std::uint32_t)) {
        return Permission::kUnreadable;
    }
    const BlockLock lock(block);
    if (lock.Address() == nullptr) {
        return Permission::kUnreadable;
    }
    std::uint32_t allowed = 0;
    std::memcpy(&allowed, lock.Address(), sizeof allowed);
    return allowed != 0 ? Permission::kAllowed : Permission::kRefused;
}

bool ContentIsPrivate(const PrivacyFormats& formats) {
    PrivacyMarks seen;
    seen.excludeFromMonitor = sys::IsClipboardFormatAvailable(formats.excludeFromMonitor);
    seen.viewerIgnore = sys::IsClipboardFormatAvailable(formats.viewerIgnore);
    if (seen.excludeFromMonitor || seen.viewerIgnore) {
        return true;
    }
    seen.history = PermissionOf(formats.history);
    seen.cloud = PermissionOf(formats.cloud);
    return IsPrivate(seen);
}

class Closer {
public:
    explicit Closer(TClipboard& clipboard) : clipboard_(clipboard) {}
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    ~Closer() { clipboard_.Close(); }

private:
    TClipboard& clipboard_;
};

}  // namespace

// The copy of a text block into FetchedText, and its hand-over.
class TextFetch {
public:
    static std::size_t PieceLength(const FetchedText& text, std::string_view rest,
                                   std::size_t limit) {
        if (!text.decoded_ || rest.size() <= limit) {
            return CopyPieceLength(rest, limit, text.unicode_);
        }
        const std::size_t n =
            text.codePage_ == kUtf8CodePage
                ? WholeUtf8Length(rest, limit)
                : WholeCharacterLength(rest.substr(0, limit), sys::LeadBytesOf(text.codePage_));
        return n != 0 ? n : limit;
    }

    static void Describe(FetchedText& text, std::string_view block) {
        text.size_ = block.size();
        text.tailSize_ = block.size() < sizeof text.tail_ ? block.size() : sizeof text.tail_;
        std::memcpy(text.tail_, block.data() + block.size() - text.tailSize_, text.tailSize_);
    }

    // Copies block piece by piece; false, with nothing held, when the memory
    // for a piece cannot be had. An empty text is one empty piece.
    static bool Copy(FetchedText& text, std::string_view block) {
        Describe(text, block);
        text.pieces_.reserve(block.size() / TClipboard::kCopyPieceSize + 2);
        do {
            const std::size_t n = PieceLength(text, block, TClipboard::kCopyPieceSize);
            char* piece = static_cast<char*>(sys::TakeMemory(n));
            if (piece == nullptr) {
                text.GiveBack();
                return false;
            }
            std::memcpy(piece, block.data(), n);
            text.pieces_.push_back({piece, n});
            block.remove_prefix(n);
        } while (!block.empty());
        return true;
    }

    static void Place(FetchedText& text, std::string_view block) {
        Describe(text, block);
        text.inPlace_ = true;
        text.pieces_.assign(1, block);
    }

    // Hands piece to use as text says: as it is, or decoded a piece at a time.
    static void HandOver(const FetchedText& text, std::string_view piece,
                         const std::function<void(std::string_view text)>& use) {
        if (!text.decoded_) {
            use(piece);
            return;
        }
        std::vector<char16_t> units(kDecodedPieceSize);
        do {
            const std::size_t n = PieceLength(text, piece, kDecodedPieceSize);
            const std::size_t count =
                sys::DecodeAnsi(text.codePage_, piece.substr(0, n), units.data());
            use({reinterpret_cast<const char*>(units.data()), count * sizeof(char16_t)});
            piece.remove_prefix(n);
        } while (!piece.empty());
    }

    static void Decoded(FetchedText& text) {
        text.decoded_ = true;
        text.unicode_ = false;
        text.codePage_ = ClipboardCodePage();
    }

    static void Unicode(FetchedText& text, bool unicode) { text.unicode_ = unicode; }
};

FetchedText::FetchedText(FetchedText&& other) noexcept { *this = std::move(other); }

FetchedText& FetchedText::operator=(FetchedText&& other) noexcept {
    if (this != &other) {
        GiveBack();
        unicode_ = other.unicode_;
        decoded_ = other.decoded_;
        codePage_ = other.codePage_;
        inPlace_ = other.inPlace_;
        size_ = other.size_;
        pieces_ = std::move(other.pieces_);
        std::memcpy(tail_, other.tail_, sizeof tail_);
        tailSize_ = other.tailSize_;
        other.pieces_.clear();
        other.inPlace_ = false;
        other.size_ = 0;
    }
    return *this;
}

FetchedText::~FetchedText() { GiveBack(); }

std::string_view FetchedText::Tail() const { return {tail_, tailSize_}; }

void FetchedText::Visit(const std::function<void(std::string_view piece)>& visit) const {
    for (const std::string_view piece : pieces_) {
        visit(piece);
    }
}

void FetchedText::Use(const std::function<void(std::string_view text)>& use) { Use(use, {}); }

void FetchedText::Use(const std::function<void(std::string_view text)>& use,
                      const std::function<void(std::string_view piece)>& used) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        TextFetch::HandOver(*this, pieces_[i], use);
        if (used && i + 1 == pieces_.size()) {
            pieces_[kept++] = pieces_[i];
            continue;
        }
        if (used) {
            used(pieces_[i]);
        }
        if (!inPlace_) {
            sys::GiveBackMemory(const_cast<char*>(pieces_[i].data()));
        }
        pieces_[i] = {};
    }
    pieces_.resize(kept);
}

void FetchedText::GiveBack() {
    if (!inPlace_) {
        for (const std::string_view piece : pieces_) {
            if (piece.data() != nullptr) {
                sys::GiveBackMemory(const_cast<char*>(piece.data()));
            }
        }
    }
    pieces_.clear();
}

namespace {

// The text of the clipboard, held open; kNothing when it holds none, so that
// a file list may be asked for next.
FetchOutcome FetchText(const FetchRequest& request, const FetchHooks& hooks,
                       const std::function<void()>& answer, FetchResult& result) {
    const bool unicode = request.textFormat == sys::kUnicodeTextFormat;
    TextFetch::Unicode(result.text, unicode);
    sys::Handle block = sys::GetClipboardData(request.textFormat);
    if (block == nullptr && unicode && sys::IsClipboardFormatAvailable(sys::kUnicodeTextFormat)) {
        // Listed and not delivered: the system could not convert the text
        // (one of a gigabyte), or its owner does not render it.
        block = sys::GetClipboardData(sys::kTextFormat);
        if (block != nullptr) {
            TextFetch::Decoded(result.text);
        }
    }
    if (block == nullptr) {
        // The system asks a delayed-rendering owner for the text and gives
        // null when it does not answer: a text that is there but could not
        // be had is no empty clipboard.
        if (sys::IsClipboardFormatAvailable(sys::kTextFormat) ||
            sys::IsClipboardFormatAvailable(sys::kOemTextFormat) ||
            sys::IsClipboardFormatAvailable(sys::kUnicodeTextFormat)) {
            answer();
            return FetchOutcome::kTextNotDelivered;
        }
        return FetchOutcome::kNothing;
    }
    answer();
    const std::size_t size = sys::GlobalSize(block);
    if (size == 0) {
        return FetchOutcome::kText;
    }
    const BlockLock lock(block);
    if (lock.Address() == nullptr) {
        return FetchOutcome::kOutOfMemory;
    }
    // Another program's block need not end in a zero; nothing past its size
    // is read.
    const std::string_view text = TextInBlock(lock.Address(), size, result.text.BlockIsUnicode());
    if (!TextFetch::Copy(result.text, text)) {
        if (!hooks.inPlace) {
            return FetchOutcome::kOutOfMemory;
        }
        TextFetch::Place(result.text, text);
        hooks.inPlace(result.text);
        result.text = FetchedText();
        result.usedInPlace = true;
    }
    return FetchOutcome::kText;
}

FetchOutcome FetchFileList(const std::function<void()>& answer, FetchResult& result) {
    const sys::Handle handle = sys::GetClipboardData(sys::kFileListFormat);
    answer();
    if (handle == nullptr) {
        // Listed but not given: an owner that did not render it.
        return sys::IsClipboardFormatAvailable(sys::kFileListFormat)
                   ? FetchOutcome::kFileListNotDelivered
                   : FetchOutcome::kNothing;
    }
    const std::size_t size = sys::GlobalSize(handle);
    if (size != 0) {
        const BlockLock lock(handle);
        if (lock.Address() == nullptr) {
            return FetchOutcome::kOutOfMemory;
        }
        result.fileList.assign(lock.Address(), size);
    }
    return FetchOutcome::kFileList;
}

// The formats the clipboard lists, in its order; no data is asked for.
std::vector<unsigned> ListedFormats() {
    std::vector<unsigned> formats;
    for (unsigned format = sys::EnumClipboardFormats(0); format != 0;
         format = sys::EnumClipboardFormats(format)) {
        formats.push_back(format);
    }
    return formats;
}

// The format of choice that the clipboard holds, 0 when none.
unsigned ChosenFormat(const BlockChoice& choice) {
    if (choice.registeredName != nullptr) {
        const unsigned format = sys::RegisterFormat(choice.registeredName);
        return format != 0 && sys::IsClipboardFormatAvailable(format) ? format : 0;
    }
    const std::vector<unsigned> listed = ListedFormats();
    const auto first = std::find_if(listed.begin(), listed.end(), [&choice](unsigned f) {
        return f == choice.standard[0] || f == choice.standard[1];
    });
    return first != listed.end() ? *first : 0;
}

// The block of the first choice the clipboard holds, copied out whole: its
// rule reads it once the clipboard is closed.
FetchOutcome FetchBlock(const FetchRequest& request, const std::function<void()>& answer,
                        FetchResult& result) {
    unsigned format = 0;
    std::size_t choice = 0;
    for (; choice < request.block.size() && format == 0; ++choice) {
        format = ChosenFormat(request.block[choice]);
    }
    if (format == 0) {
        answer();
        return FetchOutcome::kNothing;
    }
    const sys::Handle handle = sys::GetClipboardData(format);
    answer();
    if (handle == nullptr) {
        return FetchOutcome::kBlockNotDelivered;
    }
    const std::size_t size = sys::GlobalSize(handle);
    const BlockLock lock(handle);
    if (lock.Address() == nullptr && size != 0) {
        return FetchOutcome::kOutOfMemory;
    }
    try {
        result.block.assign(lock.Address(), size);
    } catch (const std::bad_alloc&) {
        return FetchOutcome::kOutOfMemory;
    }
    result.blockChoice = choice - 1;
    return FetchOutcome::kBlock;
}

// The formats listed and the owner, for the content skipped as private.
PrivateContent DescribeContent() {
    PrivateContent content;
    content.formats = ListedFormats();
    content.owner = sys::ClipboardOwner();
    return content;
}

// Whether the content is private, by its marks or as what is left of the
// private content last skipped; then it is described, when that is asked for.
bool IsPrivateContent(const FetchRequest& request, FetchResult& result) {
    if (ContentIsPrivate(*request.privacy)) {
        if (request.lastPrivate != nullptr) {
            result.privateContent = DescribeContent();
        }
        return true;
    }
    const PrivateContent* last = request.lastPrivate;
    if (last == nullptr || last->owner == nullptr) {
        return false;
    }
    PrivateContent now = DescribeContent();
    if (!IsLeftOfPrivate(*last, now.formats, now.owner, sys::ClipboardSequence())) {
        return false;
    }
    // Still the content of the owner that has gone, for what it may drop next.
    now.owner = last->owner;
    result.privateContent = std::move(now);
    return true;
}

void FetchFormats(FetchResult& result) {
    for (unsigned format = sys::EnumClipboardFormats(0); format != 0;
         format = sys::EnumClipboardFormats(format)) {
        ClipboardFormat entry{format, {}};
        if (StandardFormatName(format).empty()) {
            // Atom names are at most 255 characters.
            char16_t name[256];
            entry.registeredName.assign(name, sys::GetRegisteredFormatName(format, name, 256));
        }
        result.formats.push_back(std::move(entry));
    }
}

}  // namespace

FetchResult Fetch(TClipboard& clipboard, const FetchRequest& request, const FetchHooks& hooks) {
    FetchResult result;
    if (!clipboard.TryOpen(request.busyRetries)) {
        result.outcome = FetchOutcome::kBusy;
        return result;
    }
    const Closer close(clipboard);
    bool answered = false;
    const std::function<void()> answer = [&answered, &hooks] {
        if (!answered) {
            answered = true;
            if (hooks.answered) {
                hooks.answered();
            }
        }
    };
    if (request.privacy != nullptr && IsPrivateContent(request, result)) {
        result.outcome = FetchOutcome::kPrivate;
    } else if (request.formats) {
        FetchFormats(result);
        result.outcome = FetchOutcome::kFormats;
    } else if (!request.block.empty()) {
        result.outcome = FetchBlock(request, answer, result);
    } else {
        if (request.textFormat != 0) {
            result.outcome = FetchText(request, hooks, answer, result);
        }
        if (result.outcome == FetchOutcome::kNothing && request.fileList) {
            result.outcome = FetchFileList(answer, result);
        }
    }
    answer();
    result.sequence = sys::ClipboardSequence();
    return result;
}

}  // namespace nuvo
