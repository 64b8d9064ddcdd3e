// nuvop's one way to read the clipboard: one open, the decision what is
// there, the copy of its block into the process's own memory, one close.
// Every reading goes through Fetch (text, the /U fallback, file lists, the
// list of formats, each record of the watch); it raises nothing of its own
// but says what it found, so that it can run on a thread that only fetches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "clipboard/clipboard.h"
#include "clipboard/privacy.h"

namespace nuvo {

// One choice of a block that a fetch may copy: a registered format, by its
// name, or else whichever of up to two standard formats the clipboard lists
// first (an owner's own formats come before those the system makes from
// them).
struct BlockChoice {
    const char* registeredName = nullptr;
    unsigned standard[2] = {};  // 0: none
};

// What one fetch is asked for. With formats, the list of formats and
// nothing else; with block, the block of its first choice that the
// clipboard holds; otherwise the text of textFormat, else (fileList) the
// file list, the first that the clipboard holds.
struct FetchRequest {
    unsigned textFormat = 0;  // sys::kTextFormat or sys::kUnicodeTextFormat; 0: no text
    bool fileList = false;    // CF_HDROP when there is no text
    bool formats = false;     // the formats listed, asking for no data
    // A block copied as it lies, unread (a picture, HTML, RTF): the choices
    // in the order preferred.
    std::vector<BlockChoice> block = {};
    // Content that one of these marks makes private is not read, nor are its
    // formats listed (the watch).
    const PrivacyFormats* privacy = nullptr;
    // The content last skipped as private, from FetchResult::privateContent:
    // with it, what is left of that content once its owner has gone is
    // private too (IsLeftOfPrivate), and private content is described.
    const PrivateContent* lastPrivate = nullptr;
    // Further attempts to open a busy clipboard, kBusyRetryStep ms apart.
    int busyRetries = 0;
};

enum class FetchOutcome {
    kNothing,               // none of what was asked for is there
    kText,                  // FetchResult::text
    kFileList,              // FetchResult::fileList
    kFormats,               // FetchResult::formats
    kPrivate,               // content marked private: nothing of it read
    kBusy,                  // another program holds the clipboard open, after every retry
    kTextNotDelivered,      // a text listed that its owner did not hand over
    kFileListNotDelivered,  // the same of a file list
    kBlock,                 // FetchResult::block
    kBlockNotDelivered,     // the same of a block
    kOutOfMemory,           // a block that cannot be locked, or no memory at all
    kGivenUp,               // the owner did not answer within the bound (the bounded fetch)
};

// The failure that an outcome of a failed fetch is reported as, raised at
// place; outcomes that are no failure give none (kind null).
Failure FetchFailure(FetchOutcome outcome, const void* place);
bool IsFetchFailure(FetchOutcome outcome);

// The clipboard's text as a fetch copied it out: pieces of the process's own
// memory (at most TClipboard::kCopyPieceSize bytes each, never between the
// two halves of a surrogate pair, nor, when it is to be decoded, of a
// character), or, when that memory could not be had, the locked block in
// place for the time the clipboard is held open.
class FetchedText {
public:
    FetchedText() = default;
    FetchedText(FetchedText&& other) noexcept;
    FetchedText& operator=(FetchedText&& other) noexcept;
    FetchedText(const FetchedText&) = delete;
    FetchedText& operator=(const FetchedText&) = delete;
    ~FetchedText();

    // Whether what Use hands over is UTF-16LE units: CF_UNICODETEXT, or a
    // CF_TEXT item decoded for it (the system could not deliver the
    // conversion) through the code page of the clipboard's CF_LOCALE.
    bool Unicode() const { return unicode_ || decoded_; }
    // The text's bytes as they lay in the block.
    std::size_t Size() const { return size_; }
    // Whether the text lay in its block as UTF-16LE units.
    bool BlockIsUnicode() const { return unicode_; }
    // Up to the last four bytes of the text as it lay: enough to tell how it
    // ends.
    std::string_view Tail() const;
    // Visits the text as it lay, piece by piece, giving nothing back.
    void Visit(const std::function<void(std::string_view piece)>& visit) const;
    // Hands the text to use in order, decoded where it is to be (32 KiB of
    // bytes at a time, never between the two bytes of a character); each
    // piece of the copy is given back once used, so that the text is gone
    // afterwards. An empty text is one empty piece.
    void Use(const std::function<void(std::string_view text)>& use);
    // The same, and each piece as it lay to used once it has been used and
    // before it is given back; all but the last: that one stays, for Visit,
    // until the text is destroyed. (The watch digests a record as it writes
    // it, and its last piece after the record's end has gone out.)
    void Use(const std::function<void(std::string_view text)>& use,
             const std::function<void(std::string_view piece)>& used);

private:
    friend class TextFetch;
    void GiveBack();

    bool unicode_ = false;
    bool decoded_ = false;
    unsigned codePage_ = 0;
    bool inPlace_ = false;
    std::size_t size_ = 0;
    std::vector<std::string_view> pieces_;
    char tail_[4] = {};
    std::size_t tailSize_ = 0;
};

struct FetchResult {
    FetchOutcome outcome = FetchOutcome::kNothing;
    FetchedText text;
    std::string fileList;         // the CF_HDROP block's bytes (ParseFileList)
    std::string block;            // the block's bytes, all that its size holds
    std::size_t blockChoice = 0;  // the index in FetchRequest::block of what was copied
    std::vector<ClipboardFormat> formats;
    // kPrivate with FetchRequest::lastPrivate: what was skipped (its
    // sequence is the caller's to set, from sequence below).
    PrivateContent privateContent;
    // The clipboard's sequence number as the fetch left it: an owner that
    // renders late changes it as it renders.
    std::uint32_t sequence = 0;
    // The text was handed to FetchHooks::inPlace already, while the
    // clipboard was open; nothing of it is left to use.
    bool usedInPlace = false;
};

struct FetchHooks {
    // Called once, after the last request for data has been answered and
    // before anything is copied: an owner that renders late keeps those
    // requests waiting. It need not return.
    std::function<void()> answered;
    // Called with the text in place in its locked block, with the clipboard
    // open, when the process's memory cannot hold a copy of it. Without
    // it such a text is kOutOfMemory.
    std::function<void(FetchedText& text)> inPlace;
};

// Fetches what request asks for, with clipboard opened once and closed
// before it returns (also when a hook raises). Nothing on the clipboard
// changes, and nothing promised that was not asked for is rendered.
FetchResult Fetch(TClipboard& clipboard, const FetchRequest& request, const FetchHooks& hooks = {});

}  // namespace nuvo
