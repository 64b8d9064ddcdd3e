// A stand-in for the Win32 clipboard, memory and window calls that records
// each call and can be told to refuse one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvo::recording {

struct Script {
    bool createWindowFails = false;
    bool openFails = false;
    int openFailures = 0;  // the first opens that fail, as a busy clipboard's do
    bool allocFails = false;
    bool lockFails = false;
    bool emptyRaises = false;     // EmptyClipboard throws a failure, as a fault would
    bool setDataFails = false;    // SetClipboardData does not take the block
    bool localeRefused = false;   // SetClipboardData does not take the CF_LOCALE block
    bool unicodeRefused = false;  // SetClipboardData does not take the CF_UNICODETEXT block
    std::optional<std::string_view> textItem = {};     // the CF_TEXT block GetClipboardData gives
    std::optional<std::string_view> unicodeItem = {};  // the CF_UNICODETEXT block's bytes
    bool textListed = false;       // a text format is listed even when no block is given
    bool takeMemoryFails = false;  // the process's own memory cannot be had for the copy
    bool unicodeListed = false;    // CF_UNICODETEXT alone is listed, not delivered
    std::optional<std::string_view> localeItem = {};  // the CF_LOCALE block's bytes
    int failingAlloc = 0;       // GlobalAlloc fails on this call (1 the first), 0 none
    int failingLock = 0;        // GlobalLock fails on this call, 0 none
    bool reAllocFails = false;  // GlobalReAlloc cannot cut a block where it lies
    std::optional<std::string_view> fileListItem = {};  // the CF_HDROP block's bytes
    bool fileListListed = false;  // CF_HDROP is listed even when no block is given
    // Registered formats listed, each with its block's bytes (none: listed,
    // not delivered); RegisterFormat gives kMarkFormats' numbers.
    std::vector<std::pair<unsigned, std::optional<std::string_view>>> registeredItems = {};
    std::uint32_t sequence = 0;  // what ClipboardSequence gives
    // What EnumClipboardFormats gives, in order, and the registered names.
    std::vector<unsigned> formats = {};
    std::vector<std::pair<unsigned, std::u16string_view>> formatNames = {};
    const void* clipboardOwner = nullptr;  // what ClipboardOwner gives
};

struct Log {
    std::vector<std::string> calls;  // e.g. "OpenClipboard", "GlobalAlloc 6"
    std::string blockBytes;          // the CF_TEXT block's bytes as handed to SetClipboardData
    std::string localeBytes;         // the same for CF_LOCALE
    std::string unicodeBytes;        // the same for CF_UNICODETEXT
    int liveBlocks = 0;              // allocated and neither freed nor handed over
    int liveWindows = 0;
};

// What the stand-in's SystemLocale gives.
inline constexpr unsigned kSystemLocale = 0x0411;
// The stand-in's code pages: its ANSI code page is single-byte, 0x0411's is
// 932 (lead bytes of Shift_JIS), and a UTF-8 one is known by its number.
// DecodeAnsi turns a single byte b into the unit b and a double-byte
// character l t into the unit l * 256 + t, so that a character cut in two shows.
inline constexpr unsigned kAnsiCodePage = 1252;
inline constexpr unsigned kShiftJisLocale = 0x0411;
inline constexpr unsigned kUtf8Locale = 0xFDE9;

// The numbers RegisterFormat gives the privacy marks' names, in the order
// ExcludeClipboardContentFromMonitorProcessing, Clipboard Viewer Ignore,
// CanIncludeInClipboardHistory, CanUploadToCloudClipboard; the block
// formats' names get kBlockFormats' numbers, other names 0.
inline constexpr unsigned kMarkFormats[4] = {0xC101, 0xC102, 0xC103, 0xC104};
// The numbers of "PNG", "HTML Format" and "Rich Text Format".
inline constexpr unsigned kBlockFormats[3] = {0xC105, 0xC106, 0xC107};

// Resets the log and sets what the next calls do.
void Reset(const Script& script);
const Log& Recorded();
// Logs a step of the test's own among the calls.
void Note(const std::string& step);
// Where the bytes of the item of format lie (exactly its size of them, so
// that the sanitizers see a read past its end); null when there is none.
const char* ItemBytes(unsigned format);

}  // namespace nuvo::recording
