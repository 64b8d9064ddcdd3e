#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/failure.h"
#include "base/utf8_text.h"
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

// Decodes text's Unicode form into block, which has room for room units
// besides the terminating zero, and gives its length, or kNoUnicodeForm.
// With shrink, the block is then cut to the form, while it is still locked,
// so that it stays where it is: one that cannot be cut holds the form all
// the same, up to its zero.
std::size_t DecodeInto(sys::Handle block, std::string_view text, std::size_t room, bool shrink) {
    const BlockLock lock(block);
    if (lock.Address() == nullptr) {
        return kNoUnicodeForm;
    }
    auto* to = reinterpret_cast<char16_t*>(lock.Address());
    const std::size_t units = DecodeUnicodeForm(text, to, room);
    if (units != kNoUnicodeForm) {
        to[units] = u'\0';
        if (shrink) {
            sys::GlobalReAlloc(block, (units + 1) * sizeof(char16_t));
        }
    }
    return units;
}

void HandOverUnicodeForm(OwnedBlock& block) {
    if (sys::SetClipboardData(sys::kUnicodeTextFormat, block.Get())) {
        block.Release();
    }
}

// From this size on, the form is decoded in one pass into a block of the
// upper bound, one unit per byte, which is then cut to the form: of the
// bound's pages, only those the form fills are ever touched. Below it, the
// exact length is counted first, which costs less than the cut.
constexpr std::size_t kUpperBoundFrom = std::size_t{1} << 20;

// Unicode programs read CF_TEXT through the ANSI code page, so UTF-8 bytes
// (from git, Python, or anything after chcp 65001) would paste as mojibake.
// When text is well-formed UTF-8 with a character beyond ASCII, its UTF-16
// form goes beside it; Shift_JIS and other ANSI text almost never is, and is
// left for the system to convert. This item is a courtesy: a block that
// cannot be had, or that the system refuses, leaves CF_TEXT alone on the
// clipboard and the run a success. asciiLength leading bytes of text are
// known to be ASCII.
void PlaceUnicodeForm(std::string_view text, std::size_t asciiLength) {
    if (asciiLength == text.size()) {
        return;
    }
    // The bound is asked for only for text that begins as UTF-8, so that
    // Shift_JIS text gets no such block.
    OwnedBlock bound(text.size() >= kUpperBoundFrom &&
                             text.size() < SIZE_MAX / sizeof(char16_t) - 1 &&
                             BeginsAsUtf8(text, asciiLength)
                         ? sys::GlobalAlloc((text.size() + 1) * sizeof(char16_t))
                         : nullptr);
    if (bound.Get() != nullptr) {
        if (DecodeInto(bound.Get(), text, text.size(), true) != kNoUnicodeForm) {
            HandOverUnicodeForm(bound);
        }
        return;
    }
    // Near the end of the address space the bound may not be had where the
    // form itself can: its length is counted, and the block made to fit.
    const std::size_t units = UnicodeFormLength(text, asciiLength);
    if (units == kNoUnicodeForm || units >= SIZE_MAX / sizeof(char16_t)) {
        return;
    }
    OwnedBlock exact(sys::GlobalAlloc((units + 1) * sizeof(char16_t)));
    if (exact.Get() != nullptr && DecodeInto(exact.Get(), text, units, false) == units) {
        HandOverUnicodeForm(exact);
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
    // Whether the text is all ASCII is seen as it is copied; only other text
    // is looked at again, for its Unicode form.
    std::size_t asciiLength = 0;
    bool allAscii = true;
    text.Drain([&](std::string_view piece) {
        if (allAscii) {
            const std::size_t n = CopyMeasuringAscii(to, piece);
            asciiLength += n;
            allAscii = n == piece.size();
        } else {
            std::memcpy(to, piece.data(), piece.size());
        }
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
    // The clipboard's own block may still be read until the clipboard closes.
    PlaceUnicodeForm(std::string_view(lock.Address(), size - 1), asciiLength);
}

// Of its own, as HandOver is, so that a refused item's report shows where.
__attribute__((noinline)) void HandOverItem(unsigned format, OwnedBlock& block) {
    if (!sys::SetClipboardData(format, block.Get())) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    block.Release();
}

void TClipboard::SetItems(const std::vector<Item>& items) {
    OpenGuard open(*this);
    std::vector<std::unique_ptr<OwnedBlock>> blocks;
    for (const Item& item : items) {
        blocks.push_back(std::make_unique<OwnedBlock>(sys::GlobalAlloc(item.bytes.size())));
        if (blocks.back()->Get() == nullptr) {
            RaiseOutOfMemory(NUVO_HERE);
        }
        const BlockLock lock(blocks.back()->Get());
        if (lock.Address() == nullptr) {
            RaiseOutOfMemory(NUVO_HERE);
        }
        std::memcpy(lock.Address(), item.bytes.data(), item.bytes.size());
    }
    if (!emptied_) {
        sys::EmptyClipboard();
        emptied_ = true;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        HandOverItem(items[i].format, *blocks[i]);
    }
}

void PlaceOnClipboard(TextPieces& text) { Clipboard().SetText(text); }

void PlaceItemsOnClipboard(const std::vector<TClipboard::Item>& items) {
    Clipboard().SetItems(items);
}

}  // namespace nuvo
