/*
 * Stands in for the clipboard, window and global memory calls in nuvo::sys, answering from a
 * Script and recording into a Log instead of touching the system. Reset has to come first in a
 * test: it installs the script, builds the items to be read and clears what the previous run left.
 * Most calls then append their name and arguments to the log, in the order made, before they
 * decide whether to fail. Handles are plain addresses of strings, either of blocks allocated here
 * or of readable items, so they can be recognised by comparing pointers.
 */
#include "recording_clipboard.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "clipboard/clipboard_api.h"

namespace nuvo::recording {
namespace {

Script TheScript;
Log TheLog;
// The blocks the stand-in hands out, as long as the test runs; a handle is
// the address of a block's string.
std::vector<std::unique_ptr<std::string>> Blocks;
// Blocks that SetClipboardData accepted. GlobalUnlock looks here to decide whose contents to wipe.
std::vector<void*> HandedOver;

// Compares addresses without dereferencing, so null or an item's handle is simply answered with
// false.
bool IsBlock(void* handle) {
    for (const auto& block : Blocks) {
        if (handle == block.get()) {
            return true;
        }
    }
    return false;
}
// The clipboard's text items, for reading: a handle (the string, whose size
// is the block's) and the block's bytes on a heap of exactly that size.
struct ItemBlock {
    std::string handle;
    std::unique_ptr<char[]> bytes;
};
// A null pointer means the format has no data, while an ItemBlock of size zero is an item that
// exists but is empty.
std::unique_ptr<ItemBlock> Item;
std::unique_ptr<ItemBlock> UnicodeItem;
std::unique_ptr<ItemBlock> LocaleItem;
std::unique_ptr<ItemBlock> FileListItem;
// Kept in script order. An entry may hold a null item: the format is then listed as available, yet
// GetClipboardData returns null for it.
std::vector<std::pair<unsigned, std::unique_ptr<ItemBlock>>> RegisteredItems;
int WindowToken;
int Opens = 0;
int Allocs = 0;
int Locks = 0;

}  // namespace

// Invalidates every handle and locked pointer from before, since the blocks and items they point
// into are destroyed here.
void Reset(const Script& script) {
    TheScript = script;
    TheLog = Log{};
    Blocks.clear();
    HandedOver.clear();
    Item.reset();
    UnicodeItem.reset();
    LocaleItem.reset();
    FileListItem.reset();
    RegisteredItems.clear();
    for (const auto& [format, bytes] : script.registeredItems) {
        std::unique_ptr<ItemBlock> item;
        if (bytes) {
            item = std::make_unique<ItemBlock>();
            item->handle = std::string(*bytes);
            // Unlike a string's buffer, this array has no zero after the last byte, so code that
            // reads on to a terminator leaves the allocation.
            item->bytes = std::make_unique<char[]>(bytes->size());
            std::copy(bytes->begin(), bytes->end(), item->bytes.get());
        }
        RegisteredItems.emplace_back(format, std::move(item));
    }
    Opens = Allocs = Locks = 0;
    // Pairs each optional item of the script with the global it fills; an absent one stays null
    // from the resets above.
    for (auto [from, to] : {std::pair{&script.textItem, &Item},
                            {&script.unicodeItem, &UnicodeItem},
                            {&script.localeItem, &LocaleItem},
                            {&script.fileListItem, &FileListItem}}) {
        if (*from) {
            *to = std::make_unique<ItemBlock>();
            (*to)->handle = std::string(**from);
            (*to)->bytes = std::make_unique<char[]>((*from)->size());
            std::copy((*from)->begin(), (*from)->end(), (*to)->bytes.get());
        }
    }
}

const Log& Recorded() { return TheLog; }

// Puts a caller's own step into the same sequence as the system calls, so their relative order can
// be checked.
void Note(const std::string& step) { TheLog.calls.push_back(step); }

// Gives the same address GlobalLock returns for that item. Any format other than Unicode text or
// the file list falls back to the plain text item.
const char* ItemBytes(unsigned format) {
    const auto& item = format == nuvo::sys::kUnicodeTextFormat ? UnicodeItem
                       : format == nuvo::sys::kFileListFormat  ? FileListItem
                                                               : Item;
    return item ? item->bytes.get() : nullptr;
}

namespace {

// Finds the item whose handle string lies at this address, or null when the handle belongs to an
// allocated block or to nothing known.
ItemBlock* ItemOf(void* handle) {
    for (const auto* item : {&Item, &UnicodeItem, &LocaleItem, &FileListItem}) {
        if (*item && handle == &(*item)->handle) {
            return item->get();
        }
    }
    for (const auto& [format, item] : RegisteredItems) {
        if (item && handle == &item->handle) {
            return item.get();
        }
    }
    return nullptr;
}

}  // namespace

}  // namespace nuvo::recording

namespace nuvo::sys {

using namespace nuvo::recording;

namespace {

Handle CreateWindowLogged(const char* call) {
    TheLog.calls.push_back(call);
    if (TheScript.createWindowFails) {
        return nullptr;
    }
    // Counted only on success, so a failed creation needs no matching destroy.
    ++TheLog.liveWindows;
    return &WindowToken;
}

}  // namespace

Handle CreateOwnerWindow() { return CreateWindowLogged("CreateOwnerWindow"); }

Handle CreateReaderWindow() { return CreateWindowLogged("CreateReaderWindow"); }

void DestroyOwnerWindow(Handle window) {
    TheLog.calls.push_back(window == &WindowToken ? "DestroyOwnerWindow" : "DestroyOwnerWindow ?");
    --TheLog.liveWindows;
}

bool OpenClipboard(Handle owner) {
    TheLog.calls.push_back(owner == &WindowToken ? "OpenClipboard" : "OpenClipboard ?");
    // Opens is counted only while openFails is off. With openFailures at 2, the first two calls
    // return false and the third, 3 > 2, succeeds.
    return !TheScript.openFails && ++Opens > TheScript.openFailures;
}

void CloseClipboard() { TheLog.calls.push_back("CloseClipboard"); }

void EmptyClipboard() {
    TheLog.calls.push_back("EmptyClipboard");
    if (TheScript.emptyRaises) {
        RaiseInOutError(999, nullptr);
    }
}

bool SetClipboardData(unsigned format, Handle block) {
    TheLog.calls.push_back("SetClipboardData " + std::to_string(format));
    // A refusal leaves liveBlocks as it was: the block still belongs to the caller, who has to
    // free it.
    if (TheScript.setDataFails || (format == kLocaleFormat && TheScript.localeRefused) ||
        (format == kUnicodeTextFormat && TheScript.unicodeRefused)) {
        return false;
    }
    if (IsBlock(block)) {
        // The bytes are copied at once because a later GlobalUnlock overwrites the block. Formats
        // other than the two text ones are recorded in localeBytes.
        const std::string& bytes = *static_cast<std::string*>(block);
        (format == kTextFormat          ? TheLog.blockBytes
         : format == kUnicodeTextFormat ? TheLog.unicodeBytes
                                        : TheLog.localeBytes) = bytes;
        HandedOver.push_back(block);
        // Ownership has passed to the clipboard, so the block no longer counts as one the caller
        // must free.
        --TheLog.liveBlocks;
    }
    return true;
}

Handle GetClipboardData(unsigned format) {
    TheLog.calls.push_back("GetClipboardData " + std::to_string(format));
    if (format == kTextFormat) {
        return Item ? &Item->handle : nullptr;
    }
    if (format == kUnicodeTextFormat) {
        return UnicodeItem ? &UnicodeItem->handle : nullptr;
    }
    if (format == kLocaleFormat) {
        return LocaleItem ? &LocaleItem->handle : nullptr;
    }
    if (format == kFileListFormat) {
        return FileListItem ? &FileListItem->handle : nullptr;
    }
    for (const auto& [number, item] : RegisteredItems) {
        if (number == format) {
            return item ? &item->handle : nullptr;
        }
    }
    return nullptr;
}

Handle ClipboardOwner() {
    TheLog.calls.push_back("GetClipboardOwner");
    return const_cast<void*>(TheScript.clipboardOwner);
}

unsigned EnumClipboardFormats(unsigned format) {
    TheLog.calls.push_back("EnumClipboardFormats " + std::to_string(format));
    const std::vector<unsigned>& formats = TheScript.formats;
    // Zero starts the walk and zero ends it: with formats 1 and 13, passing 0 gives 1, 1 gives 13
    // and 13 gives 0. An unlisted format also gives 0. The list must not repeat a format, since
    // the search always restarts from its first occurrence.
    auto next = format == 0 ? formats.begin() : std::find(formats.begin(), formats.end(), format);
    if (format != 0 && next != formats.end()) {
        ++next;
    }
    return next != formats.end() ? *next : 0;
}

std::size_t GetRegisteredFormatName(unsigned format, char16_t* name, std::size_t size) {
    TheLog.calls.push_back("GetRegisteredFormatName " + std::to_string(format));
    for (const auto& [number, text] : TheScript.formatNames) {
        // The size check also keeps size - 1 from wrapping round at zero. A four-unit name with
        // size 3 stores two units and a zero, and returns 2.
        if (number == format && size > 0) {
            // As the system does: at most size - 1 units, then a zero.
            const std::size_t n = std::min(text.size(), size - 1);
            std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), name);
            name[n] = u'\0';
            return n;
        }
    }
    return 0;
}

bool IsClipboardFormatAvailable(unsigned format) {
    TheLog.calls.push_back("IsClipboardFormatAvailable " + std::to_string(format));
    // Presence in the list is enough here, even when the entry's item is null.
    for (const auto& item : RegisteredItems) {
        if (item.first == format) {
            return true;
        }
    }
    return TheScript.textListed || (TheScript.unicodeListed && format == kUnicodeTextFormat) ||
           (TheScript.fileListListed && format == kFileListFormat);
}

unsigned RegisterFormat(const char* name) {
    // The order must match kMarkFormats, as the index found here selects the number there;
    // blockNames and kBlockFormats are tied in the same way. An unknown name gives 0.
    const std::string_view names[] = {"ExcludeClipboardContentFromMonitorProcessing",
                                      "Clipboard Viewer Ignore", "CanIncludeInClipboardHistory",
                                      "CanUploadToCloudClipboard"};
    for (std::size_t i = 0; i < 4; ++i) {
        if (names[i] == name) {
            return kMarkFormats[i];
        }
    }
    const std::string_view blockNames[] = {"PNG", "HTML Format", "Rich Text Format"};
    for (std::size_t i = 0; i < 3; ++i) {
        if (blockNames[i] == name) {
            return kBlockFormats[i];
        }
    }
    return 0;
}

std::uint32_t ClipboardSequence() { return TheScript.sequence; }

unsigned CodePageOfLocale(unsigned locale) {
    TheLog.calls.push_back("CodePageOfLocale " + std::to_string(locale));
    return locale == kShiftJisLocale ? 932 : locale == kUtf8Locale ? 65001 : 0;
}

unsigned AnsiCodePage() { return kAnsiCodePage; }

LeadBytes LeadBytesOf(unsigned codePage) {
    return codePage == 932 ? ShiftJisLeadBytes() : LeadBytes{};
}

// Makes recognisable units rather than a real conversion. Each step consumes at least one byte and
// writes one unit, so the caller's buffer needs room for at most bytes.size() units; no
// terminating zero is written.
std::size_t DecodeAnsi(unsigned codePage, std::string_view bytes, char16_t* units) {
    TheLog.calls.push_back("DecodeAnsi " + std::to_string(codePage) + " " +
                           std::to_string(bytes.size()));
    const LeadBytes lead = LeadBytesOf(codePage);
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Going through unsigned char keeps bytes from 0x80 up from turning negative.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (lead(bytes[i])) {
            // A lead byte at the end is a character cut in two.
            const unsigned trail =
                i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[++i]) : 0xFFFF;
            // 0xFFFF cannot be a real trail byte, so it marks a missing one. Lead 0x82 with trail
            // 0xA0 gives 0x82A0.
            units[count++] = static_cast<char16_t>(trail == 0xFFFF ? 0xFFFD : byte * 256 + trail);
        } else if (codePage == 65001 && byte >= 0x80) {
            // Each UTF-8 sequence whole: one unit, its length in the low bits,
            // U+FFFD when it is cut short.
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            const bool whole = i + length <= bytes.size();
            units[count++] = static_cast<char16_t>(whole ? 0xE000 + length : 0xFFFD);
            // The loop adds the last step itself, hence length - 1. A cut sequence jumps past the
            // end and so stops the loop.
            i += whole ? length - 1 : bytes.size();
        } else {
            units[count++] = byte;
        }
    }
    return count;
}

// Only records the wait, so retry loops run without delay.
void Pause(unsigned milliseconds) {
    TheLog.calls.push_back("Pause " + std::to_string(milliseconds));
}

void* TakeMemory(std::size_t size) {
    TheLog.calls.push_back("TakeMemory " + std::to_string(size));
    // malloc(0) may return null, so one byte is requested instead and null keeps meaning failure.
    return TheScript.takeMemoryFails ? nullptr : std::malloc(size != 0 ? size : 1);
}

void GiveBackMemory(void* memory) {
    TheLog.calls.push_back("GiveBackMemory");
    std::free(memory);
}

unsigned SystemLocale() { return kSystemLocale; }

Handle GlobalAlloc(std::size_t size) {
    TheLog.calls.push_back("GlobalAlloc " + std::to_string(size));
    // Allocs counts from one: failingAlloc at 2 fails just the second call, and 0 fails none.
    if (TheScript.allocFails || ++Allocs == TheScript.failingAlloc) {
        return nullptr;
    }
    // The 0xEE filling makes bytes the caller never wrote stand out in what is recorded.
    Blocks.push_back(std::make_unique<std::string>(size, '\xEE'));
    ++TheLog.liveBlocks;
    return Blocks.back().get();
}

void* GlobalLock(Handle block) {
    TheLog.calls.push_back("GlobalLock");
    if (TheScript.lockFails || ++Locks == TheScript.failingLock) {
        return nullptr;
    }
    // Items keep their bytes apart from the handle, so they are looked up first. Any other handle
    // must come from GlobalAlloc, because it is cast to a string unchecked.
    if (ItemBlock* item = ItemOf(block)) {
        return item->bytes.get();
    }
    return static_cast<std::string*>(block)->data();
}

// A block the clipboard has taken may be read only while it stays locked:
// unlocked, the system may move it, so what it held is gone.
void GlobalUnlock(Handle block) {
    TheLog.calls.push_back("GlobalUnlock");
    if (std::find(HandedOver.begin(), HandedOver.end(), block) != HandedOver.end()) {
        std::string& bytes = *static_cast<std::string*>(block);
        std::fill(bytes.begin(), bytes.end(), '\xDD');
    }
}

// Lowers the count but keeps the memory until Reset, so the address is not reused by a later block
// during the test.
void GlobalFree(Handle block) {
    TheLog.calls.push_back("GlobalFree");
    if (IsBlock(block)) {
        --TheLog.liveBlocks;
    }
}

bool GlobalReAlloc(Handle block, std::size_t size) {
    TheLog.calls.push_back("GlobalReAlloc " + std::to_string(size));
    if (TheScript.reAllocFails) {
        return false;
    }
    // The handle stays the same, but the bytes may move, so a pointer from an earlier GlobalLock
    // must be fetched again. Added bytes are zero, not 0xEE.
    static_cast<std::string*>(block)->resize(size);
    return true;
}

std::size_t GlobalSize(Handle block) {
    TheLog.calls.push_back("GlobalSize");
    // Works for items as well as blocks, since an item's handle string has the size of its data.
    return static_cast<std::string*>(block)->size();
}

}  // namespace nuvo::sys
