// A stand-in for the Win32 clipboard, memory and window calls that records
// each call and can be told to refuse one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvo::recording {

struct Script {
    bool createWindowFails = false;
    bool openFails = false;
    bool allocFails = false;
    bool lockFails = false;
    bool emptyRaises = false;     // EmptyClipboard throws a failure, as a fault would
    bool setDataFails = false;    // SetClipboardData does not take the block
    bool localeRefused = false;   // SetClipboardData does not take the CF_LOCALE block
    bool unicodeRefused = false;  // SetClipboardData does not take the CF_UNICODETEXT block
    int allocFailsAt = 0;         // the k-th GlobalAlloc (from 1) fails; 0: none
    int lockFailsAt = 0;          // the k-th GlobalLock (from 1) fails; 0: none
    std::optional<std::string_view> textItem = {};     // the CF_TEXT block GetClipboardData gives
    std::optional<std::string_view> unicodeItem = {};  // the CF_UNICODETEXT block's bytes
    bool textListed = false;       // a text format is listed even when no block is given
    bool takeMemoryFails = false;  // the process's own memory cannot be had for the copy
    std::optional<std::string_view> fileListItem = {};  // the CF_HDROP block's bytes
    // What EnumClipboardFormats gives, in order, and the registered names.
    std::vector<unsigned> formats = {};
    std::vector<std::pair<unsigned, std::u16string_view>> formatNames = {};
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

// Resets the log and sets what the next calls do.
void Reset(const Script& script);
const Log& Recorded();
// Logs a step of the test's own among the calls.
void Note(const std::string& step);
// Where the bytes of the item of format lie (exactly its size of them, so
// that the sanitizers see a read past its end); null when there is none.
const char* ItemBytes(unsigned format);

}  // namespace nuvo::recording
