// The Win32 clipboard, memory and window calls that placement and reading
// make, one function each. The product links the real ones (clipboard_win32.cpp); the
// unit tests link a recording stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ansi.h"

namespace nuvo::sys {

using Handle = void*;

inline constexpr unsigned kTextFormat = 1;          // CF_TEXT
inline constexpr unsigned kOemTextFormat = 7;       // CF_OEMTEXT
inline constexpr unsigned kUnicodeTextFormat = 13;  // CF_UNICODETEXT
inline constexpr unsigned kFileListFormat = 15;     // CF_HDROP
inline constexpr unsigned kDibFormat = 8;           // CF_DIB
inline constexpr unsigned kDibV5Format = 17;        // CF_DIBV5
inline constexpr unsigned kLocaleFormat = 16;       // CF_LOCALE
// The registered format of a picture as a PNG file, as browsers, office
// programs and screenshot tools place it.
inline constexpr char kPngFormatName[] = "PNG";

// The private hidden owner window (class registered on first use); null when
// no window can be made.
Handle CreateOwnerWindow();
void DestroyOwnerWindow(Handle window);
// A message-only window for a reader that keeps it from one open to the next:
// no broadcast reaches it, and the system makes it quicker than a hidden
// top-level one; null when none can be made.
Handle CreateReaderWindow();

bool OpenClipboard(Handle owner);
void CloseClipboard();
void EmptyClipboard();
// Whether the system took the block; a block it refused is still the caller's.
bool SetClipboardData(unsigned format, Handle block);
// The item of format, or null when there is none; the system derives CF_TEXT
// from the other text formats. The block stays the clipboard's.
Handle GetClipboardData(unsigned format);

// Whether the clipboard lists format, rendered or promised.
bool IsClipboardFormatAvailable(unsigned format);
// The format after format in the clipboard's order (0: the first one); 0
// after the last. Renders nothing.
unsigned EnumClipboardFormats(unsigned format);
// The clipboard's owner window; null when it has none.
Handle ClipboardOwner();
// The name of a registered format (GetClipboardFormatNameW) in name, which
// has room for size units, its zero included; the name's length, 0 when the
// format has none.
std::size_t GetRegisteredFormatName(unsigned format, char16_t* name, std::size_t size);

// The number of the registered format name (RegisterClipboardFormatA); 0
// when the system gives none.
unsigned RegisterFormat(const char* name);
// The clipboard's sequence number (GetClipboardSequenceNumber), which every
// change raises; needs no open clipboard.
std::uint32_t ClipboardSequence();

// The system's default locale (GetSystemDefaultLCID), whose ANSI code page
// is the system's.
unsigned SystemLocale();

// The ANSI code page of locale (a CF_LOCALE value); 0 when the system knows
// no such locale.
unsigned CodePageOfLocale(unsigned locale);
// The system's ANSI code page.
unsigned AnsiCodePage();
// The lead bytes of codePage; none for a single-byte or unknown one.
LeadBytes LeadBytesOf(unsigned codePage);
// Decodes bytes, which end on a whole character, from codePage into units,
// which has room for bytes.size() of them; gives how many it wrote.
std::size_t DecodeAnsi(unsigned codePage, std::string_view bytes, char16_t* units);

// Waits milliseconds before trying the clipboard again.
void Pause(unsigned milliseconds);

// GMEM_MOVEABLE | GMEM_DDESHARE, as clipboard data must be.
Handle GlobalAlloc(std::size_t size);
void* GlobalLock(Handle block);
void GlobalUnlock(Handle block);
void GlobalFree(Handle block);
// Cuts a block, locked or not, to size bytes where it lies; false when it
// cannot be cut there.
bool GlobalReAlloc(Handle block, std::size_t size);
// The block's size in bytes; 0 for a discarded or invalid block.
std::size_t GlobalSize(Handle block);

// The process's own memory for a copy of the clipboard's text; null when it
// cannot be had. Never raises.
void* TakeMemory(std::size_t size);
void GiveBackMemory(void* memory);

}  // namespace nuvo::sys
