// clipview.exe: reads and prepares the clipboard for the black-box tests.
//
//   clipview.exe formats          one line per format on the clipboard, in the
//                                 order the clipboard enumerates them:
//                                 "<number> <name>" (standard names as CF_...)
//   clipview.exe text             the CF_TEXT block, two lines:
//                                 "size <GlobalSize of the block>"
//                                 "hex <every byte of the block, lower-case hex>"
//                                 exit 3 when there is no CF_TEXT item
//   clipview.exe wide             the same for CF_UNICODETEXT (derived by the
//                                 system when only CF_TEXT was placed)
//   clipview.exe locale           the same for CF_LOCALE
//   clipview.exe digest           the same for blocks too large to print:
//                                 "size <GlobalSize>" and "crc32 <zlib CRC-32
//                                 of every byte of the block, in decimal>"
//   clipview.exe wide-digest      the same for CF_UNICODETEXT
//   clipview.exe fill             empties the clipboard and places five formats:
//                                 CF_TEXT "old", CF_UNICODETEXT L"old wide",
//                                 the registered format "NuvoTestPrivate"
//                                 (bytes 01 02 03), a 1x1 24-bit CF_DIB and a
//                                 CF_HDROP naming C:\old.txt
//   clipview.exe empty            empties the clipboard
//   clipview.exe unicode HEX      empties the clipboard and places one
//                                 CF_UNICODETEXT item only: the UTF-16LE bytes
//                                 HEX (two hex digits a byte) and a zero
//                                 character
//   clipview.exe picture          empties the clipboard and places one 1x1
//                                 24-bit CF_DIB only
//   clipview.exe place ITEM...    empties the clipboard and places the items,
//                                 in the order given:
//                                   text:HEX        CF_TEXT, the bytes HEX and
//                                                   a zero byte
//                                   unicode:HEX     CF_UNICODETEXT, the UTF-16LE
//                                                   bytes HEX and a zero unit
//                                   files-wide:HEX  CF_HDROP, a DROPFILES header
//                                   files-ansi:HEX  (fWide 1 or 0) and after it
//                                                   the bytes HEX, the names
//                                                   with their zeros as given
//                                   drop:HEX        CF_HDROP, the bytes HEX alone
//                                   dib:HEX         CF_DIB, the bytes HEX alone
//                                   dibv5:HEX       CF_DIBV5, the bytes HEX alone
//                                   registered:NAME:HEX
//                                                   the format registered as
//                                                   NAME, the bytes HEX
//                                   picture         the 1x1 CF_DIB
//                                 or, given "-" alone, those items on
//                                 standard input, one a line
//   clipview.exe dump             every format with its bytes, one line each,
//                                 in enumeration order: "<number> <name> size
//                                 <GlobalSize> crc32 <CRC-32>", or "<number>
//                                 <name> handle" for a GDI object
//   clipview.exe hold             opens the clipboard with its own window,
//                                 writes "holding" and a line end on standard
//                                 output, keeps it open until a line end or the
//                                 end of standard input arrives (or until
//                                 killed), then closes it
//   clipview.exe hold SECONDS     the same, but keeps it open for SECONDS
//                                 whatever standard input does
//   clipview.exe unicode -        the same with the hex digits on standard input
//   clipview.exe promise SECONDS  promises CF_TEXT for delayed rendering and
//                                 never renders it: writes "promised" and a
//                                 line end, then for SECONDS declines every
//                                 request to render it
//   clipview.exe promise-files SECONDS
//                                 the same for a file list: promises CF_HDROP
//                                 alone, no text format at all, and declines
//                                 every request to render it
//   clipview.exe promise-registered[-silent] NAME SECONDS
//                                 the same for the registered format NAME
//                                 alone; -silent takes no messages, as below
//   clipview.exe promise-silent SECONDS
//                                 the same, but takes no messages at all
//   clipview.exe promise-stuck SECONDS
//                                 the same, but takes its messages and, asked
//                                 to render, stays in its handler for SECONDS
//   clipview.exe promise-late MS SECONDS
//                                 promises CF_TEXT, writes "promised", and
//                                 when asked renders the bytes of its standard
//                                 input (read first, to its end) and a zero,
//                                 MS milliseconds after the request; ends
//                                 after SECONDS
//   clipview.exe ansi-only LOCALE SECONDS
//                                 places the bytes of its standard input and a
//                                 zero as CF_TEXT, and CF_LOCALE LOCALE (hex;
//                                 none for 0), promises CF_UNICODETEXT and
//                                 declines to render it, as a system that
//                                 cannot convert a text does; writes
//                                 "offered", serves messages for SECONDS
//   clipview.exe hold-past-owner MS
//                                 opens the clipboard, writes "holding", and
//                                 keeps it open until MS milliseconds after an
//                                 owner window of nuvop.exe (class
//                                 NuvoClipboardOwner) has been seen, that is
//                                 after its first attempt to open it: "released"
//                                 then, or "no owner seen" (status 3) after 30 s
//   clipview.exe open-within SECONDS
//                                 opens the clipboard as soon as it can: "opened
//                                 <milliseconds>", or "never" (status 1)
//   clipview.exe busy-span SECONDS
//                                 waits for another program to open the
//                                 clipboard and close it again, without opening
//                                 it: "busy <milliseconds open>" or "busy none"
//   clipview.exe owner            "owner none" when no live window owns the
//                                 clipboard, else "owner <process id>" of the
//                                 owner window's process
//
// Output lines end in LF. Exit status: 0 done, 2 bad command line, 3 the asked-for
// data is missing, 4 the clipboard could not be opened, 5 a memory call failed.
// Opening retries for up to five seconds, so that a short hold by another
// program does not fail a read.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool_common.h"

namespace {

constexpr char kClassName[] = "NuvoTestClipView";

void WriteOut(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

void WriteErr(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

int Usage();

HWND MakeWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    return CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

// Opens the clipboard with the program's own window, so that others are locked out.
bool Open(HWND window) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenClipboard(window)) {
            return true;
        }
        Sleep(50);
    }
    WriteErr("clipview: OpenClipboard failed, error " + std::to_string(GetLastError()) + "\n");
    return false;
}

std::string FormatName(UINT format) {
    static const struct {
        UINT format;
        const char* name;
    } standard[] = {
        {CF_TEXT, "CF_TEXT"},
        {CF_BITMAP, "CF_BITMAP"},
        {CF_METAFILEPICT, "CF_METAFILEPICT"},
        {CF_SYLK, "CF_SYLK"},
        {CF_DIF, "CF_DIF"},
        {CF_TIFF, "CF_TIFF"},
        {CF_OEMTEXT, "CF_OEMTEXT"},
        {CF_DIB, "CF_DIB"},
        {CF_PALETTE, "CF_PALETTE"},
        {CF_PENDATA, "CF_PENDATA"},
        {CF_RIFF, "CF_RIFF"},
        {CF_WAVE, "CF_WAVE"},
        {CF_UNICODETEXT, "CF_UNICODETEXT"},
        {CF_ENHMETAFILE, "CF_ENHMETAFILE"},
        {CF_HDROP, "CF_HDROP"},
        {CF_LOCALE, "CF_LOCALE"},
        {17, "CF_DIBV5"},
        {CF_OWNERDISPLAY, "CF_OWNERDISPLAY"},
        {CF_DSPTEXT, "CF_DSPTEXT"},
        {CF_DSPBITMAP, "CF_DSPBITMAP"},
        {CF_DSPMETAFILEPICT, "CF_DSPMETAFILEPICT"},
        {CF_DSPENHMETAFILE, "CF_DSPENHMETAFILE"},
    };
    for (const auto& entry : standard) {
        if (entry.format == format) {
            return entry.name;
        }
    }
    char name[256];
    const int length = GetClipboardFormatNameA(format, name, sizeof name);
    if (length > 0) {
        return std::string(name, static_cast<std::size_t>(length));
    }
    char number[16];
    std::snprintf(number, sizeof number, "#%u", format);
    return number;
}

int ListFormats() {
    HWND window = MakeWindow();
    if (!Open(window)) {
        return 4;
    }
    std::string out;
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        out += std::to_string(format) + " " + FormatName(format) + "\n";
    }
    CloseClipboard();
    DestroyWindow(window);
    WriteOut(out);
    return 0;
}

// CRC-32 (the zlib one) of size bytes.
unsigned long Crc32(const unsigned char* bytes, SIZE_T size) {
    static unsigned long table[256];
    if (table[1] == 0) {
        for (unsigned long n = 0; n < 256; ++n) {
            unsigned long c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
    }
    unsigned long crc = 0xFFFFFFFFUL;
    for (SIZE_T i = 0; i < size; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFUL;
}

int DumpText(bool digestOnly, UINT format = CF_TEXT) {
    HWND window = MakeWindow();
    if (!Open(window)) {
        return 4;
    }
    int status = 3;
    std::string out;
    if (HANDLE block = GetClipboardData(format)) {
        const SIZE_T size = GlobalSize(block);
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
        if (bytes == nullptr && size != 0) {
            status = 5;
        } else {
            out = "size " + std::to_string(size) + "\n";
            if (digestOnly) {
                out += "crc32 " + std::to_string(Crc32(bytes, size)) + "\n";
            } else {
                out += "hex ";
                static const char digits[] = "0123456789abcdef";
                for (SIZE_T i = 0; i < size; ++i) {
                    out += digits[bytes[i] >> 4];
                    out += digits[bytes[i] & 15];
                }
                out += "\n";
            }
            GlobalUnlock(block);
            status = 0;
        }
    }
    CloseClipboard();
    DestroyWindow(window);
    if (status == 3) {
        WriteErr("clipview: no " + FormatName(format) + " on the clipboard\n");
    }
    WriteOut(out);
    return status;
}

HGLOBAL Block(const void* bytes, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

struct OnePixel {
    BITMAPINFOHEADER header;
    unsigned char pixel[4];
};

OnePixel Dib() {
    OnePixel dib = {};
    dib.header.biSize = sizeof dib.header;
    dib.header.biWidth = 1;
    dib.header.biHeight = 1;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 24;
    dib.header.biCompression = BI_RGB;
    dib.header.biSizeImage = sizeof dib.pixel;
    dib.pixel[0] = 0x20;
    dib.pixel[1] = 0x40;
    dib.pixel[2] = 0x80;
    return dib;
}

int Fill() {
    HWND window = MakeWindow();
    if (!Open(window)) {
        return 4;
    }
    EmptyClipboard();
    bool placed = true;

    placed &= SetClipboardData(CF_TEXT, Block("old", 4)) != nullptr;

    const wchar_t wide[] = L"old wide";
    placed &= SetClipboardData(CF_UNICODETEXT, Block(wide, sizeof wide)) != nullptr;

    const unsigned char privateBytes[] = {1, 2, 3};
    const UINT privateFormat = RegisterClipboardFormatA("NuvoTestPrivate");
    placed &= SetClipboardData(privateFormat, Block(privateBytes, sizeof privateBytes)) != nullptr;

    const OnePixel dib = Dib();
    placed &= SetClipboardData(CF_DIB, Block(&dib, sizeof dib)) != nullptr;

    const char file[] = "C:\\old.txt\0";  // the list ends with an empty name
    unsigned char drop[sizeof(DROPFILES) + sizeof file] = {};
    auto* header = reinterpret_cast<DROPFILES*>(drop);
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    std::memcpy(drop + sizeof(DROPFILES), file, sizeof file);
    placed &= SetClipboardData(CF_HDROP, Block(drop, sizeof drop)) != nullptr;

    CloseClipboard();
    DestroyWindow(window);
    if (!placed) {
        WriteErr("clipview: SetClipboardData failed\n");
        return 5;
    }
    return 0;
}

int Empty() {
    HWND window = MakeWindow();
    if (!Open(window)) {
        return 4;
    }
    EmptyClipboard();
    CloseClipboard();
    DestroyWindow(window);
    return 0;
}

// Empties the clipboard and places one item of format.
int PlaceOnly(UINT format, const void* bytes, SIZE_T size) {
    HWND window = MakeWindow();
    if (!Open(window)) {
        return 4;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(format, Block(bytes, size)) != nullptr;
    CloseClipboard();
    DestroyWindow(window);
    if (!placed) {
        WriteErr("clipview: SetClipboardData failed\n");
        return 5;
    }
    return 0;
}

std::string ReadAllInput() {
    std::string read;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got != 0) {
        read.append(buffer, got);
    }
    return read;
}

int PlaceUnicode(const char* hex) {
    std::string bytes;
    // "-": the hex digits come on standard input, for texts longer than a
    // command line can hold.
    std::string read;
    if (std::strcmp(hex, "-") == 0) {
        read = ReadAllInput();
        while (!read.empty() && (read.back() == '\n' || read.back() == '\r')) {
            read.pop_back();
        }
        hex = read.c_str();
    }
    if (!tool::DecodeHex(hex, bytes) || bytes.size() % 2 != 0) {
        WriteErr("clipview: unicode wants whole UTF-16LE characters as hex\n");
        return 2;
    }
    bytes.append(2, '\0');
    return PlaceOnly(CF_UNICODETEXT, bytes.data(), bytes.size());
}

// One item of place: its format and block; false for an item it cannot read.
bool ItemOf(const std::string& item, UINT& format, std::string& bytes) {
    const std::size_t colon = item.find(':');
    const std::string kind = item.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : item.substr(colon + 1);
    if (kind == "picture" && colon == std::string::npos) {
        const OnePixel dib = Dib();
        format = CF_DIB;
        bytes.assign(reinterpret_cast<const char*>(&dib), sizeof dib);
        return true;
    }
    if (colon == std::string::npos) {
        return false;
    }
    if (kind == "registered") {
        const std::size_t second = rest.rfind(':');
        if (second == std::string::npos || second == 0) {
            return false;
        }
        format = RegisterClipboardFormatA(rest.substr(0, second).c_str());
        return format != 0 && tool::DecodeHex(rest.c_str() + second + 1, bytes);
    }
    if (!tool::DecodeHex(rest.c_str(), bytes)) {
        return false;
    }
    if (kind == "text") {
        format = CF_TEXT;
        bytes += '\0';
    } else if (kind == "unicode") {
        format = CF_UNICODETEXT;
        bytes.append(2, '\0');
    } else if (kind == "files-wide" || kind == "files-ansi") {
        DROPFILES header = {};
        header.pFiles = sizeof header;
        header.fWide = kind == "files-wide";
        format = CF_HDROP;
        bytes.insert(0, reinterpret_cast<const char*>(&header), sizeof header);
    } else if (kind == "drop") {
        format = CF_HDROP;
    } else if (kind == "dib") {
        format = CF_DIB;
    } else if (kind == "dibv5") {
        format = CF_DIBV5;
    } else {
        return false;
    }
    return true;
}

int Place(int count, char** arguments) {
    UINT formats[16];
    std::string blocks[16];
    std::vector<std::string> items(arguments, arguments + count);
    // "-" alone: the items come on standard input, one a line, for blocks
    // longer than a command line can hold.
    if (count == 1 && items[0] == "-") {
        items.clear();
        const std::string read = ReadAllInput();
        for (std::size_t at = 0; at < read.size();) {
            const std::size_t end = std::min(read.find_first_of("\r\n", at), read.size());
            if (end > at) {
                items.push_back(read.substr(at, end - at));
            }
            at = end + 1;
        }
        count = static_cast<int>(items.size());
    }
    if (count > 16) {
        return Usage();
    }
    for (int i = 0; i < count; ++i) {
        if (!ItemOf(items[static_cast<std::size_t>(i)], formats[i], blocks[i])) {
            WriteErr("clipview: cannot place " + items[static_cast<std::size_t>(i)] + "\n");
            return 2;
        }
    }
    HWND window = MakeWindow();
    if (!Open(window)) {
        return 4;
    }
    EmptyClipboard();
    bool placed = true;
    for (int i = 0; i < count; ++i) {
        placed &=
            SetClipboardData(formats[i], Block(blocks[i].data(), blocks[i].size())) != nullptr;
    }
    CloseClipboard();
    DestroyWindow(window);
    if (!placed) {
        WriteErr("clipview: SetClipboardData failed\n");
        return 5;
    }
    return 0;
}

int PlacePicture() {
    const OnePixel dib = Dib();
    return PlaceOnly(CF_DIB, &dib, sizeof dib);
}

bool IsGdiFormat(UINT format) {
    return format == CF_BITMAP || format == CF_PALETTE || format == CF_ENHMETAFILE ||
           format == CF_DSPBITMAP || format == CF_DSPENHMETAFILE;
}

int Dump() {
    HWND window = MakeWindow();
    if (!Open(window)) {
        return 4;
    }
    std::string out;
    int status = 0;
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        out += std::to_string(format) + " " + FormatName(format);
        HANDLE data = GetClipboardData(format);
        if (IsGdiFormat(format)) {
            out += data != nullptr ? " handle\n" : " missing\n";
            continue;
        }
        const SIZE_T size = data != nullptr ? GlobalSize(data) : 0;
        const auto* bytes =
            data != nullptr ? static_cast<const unsigned char*>(GlobalLock(data)) : nullptr;
        if (bytes == nullptr) {
            out += " missing\n";
            continue;
        }
        out +=
            " size " + std::to_string(size) + " crc32 " + std::to_string(Crc32(bytes, size)) + "\n";
        GlobalUnlock(data);
    }
    CloseClipboard();
    DestroyWindow(window);
    WriteOut(out);
    return status;
}

// Reads standard input until a line end, its end or a failed read, then sets
// the event: the holder's signal that the test has seen what it waited for.
DWORD WINAPI AwaitRelease(void* released) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char byte = 0;
    DWORD got = 0;
    while (ReadFile(input, &byte, 1, &got, nullptr) && got == 1 && byte != '\n') {
    }
    SetEvent(static_cast<HANDLE>(released));
    return 0;
}

// Holds the clipboard open for limitMs, or with INFINITE until standard input
// releases it.
int Hold(DWORD limitMs) {
    HWND window = MakeWindow();
    if (window == nullptr) {
        WriteErr("clipview: CreateWindowExA failed\n");
        return 4;
    }
    if (!Open(window)) {
        return 4;
    }
    HANDLE released = nullptr;
    if (limitMs == INFINITE) {
        released = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE reader =
            released ? CreateThread(nullptr, 0, AwaitRelease, released, 0, nullptr) : nullptr;
        if (reader == nullptr) {
            WriteErr("clipview: could not wait for standard input\n");
            CloseClipboard();
            DestroyWindow(window);
            return 5;
        }
        CloseHandle(reader);
    }
    WriteOut("holding\n");
    tool::ServeMessages(released, limitMs);
    CloseClipboard();
    DestroyWindow(window);
    return 0;
}

// Promises format (SetClipboardData with a null handle) and never renders
// it, for seconds, then ends. answering: the window takes its messages and
// declines WM_RENDERFORMAT at once (DefWindowProc renders nothing); silent:
// it takes none, and a reader's GetClipboardData waits until the program ends.
int Promise(DWORD seconds, bool answering, UINT format = CF_TEXT) {
    HWND window = MakeWindow();
    if (window == nullptr || !Open(window)) {
        return 4;
    }
    EmptyClipboard();
    SetClipboardData(format, nullptr);
    CloseClipboard();
    WriteOut("promised\n");
    if (answering) {
        tool::ServeMessages(nullptr, seconds * 1000);
    } else {
        Sleep(seconds * 1000);
    }
    return 0;
}

// What an owner that renders on request does: wait, then hand over its text.
std::string RenderedText;
DWORD RenderDelay = 0;
bool Renders = false;

LRESULT CALLBACK RenderingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RENDERFORMAT) {
        Sleep(RenderDelay);
        if (Renders && wParam == CF_TEXT) {
            SetClipboardData(CF_TEXT, Block(RenderedText.c_str(), RenderedText.size() + 1));
        }
        return 0;
    }
    if (message == WM_RENDERALLFORMATS) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeRenderingWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RenderingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "NuvoTestRenderer";
    RegisterClassA(&windowClass);
    return CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 0, 0,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
}

// promise-stuck and promise-late: an owner that takes its messages and
// renders late, or never.
int PromiseRendering(DWORD delayMs, bool renders, DWORD seconds) {
    RenderDelay = delayMs;
    Renders = renders;
    if (renders) {
        RenderedText = ReadAllInput();
    }
    HWND window = MakeRenderingWindow();
    if (window == nullptr || !Open(window)) {
        return 4;
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, nullptr);
    CloseClipboard();
    WriteOut("promised\n");
    tool::ServeMessages(nullptr, seconds * 1000);
    return 0;
}

int AnsiOnly(DWORD locale, DWORD seconds) {
    RenderDelay = 0;
    Renders = false;
    const std::string text = ReadAllInput();
    HWND window = MakeRenderingWindow();
    if (window == nullptr || !Open(window)) {
        return 4;
    }
    EmptyClipboard();
    bool placed = SetClipboardData(CF_TEXT, Block(text.c_str(), text.size() + 1)) != nullptr;
    if (locale != 0) {
        placed &= SetClipboardData(CF_LOCALE, Block(&locale, sizeof locale)) != nullptr;
    }
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    if (!placed) {
        WriteErr("clipview: SetClipboardData failed\n");
        return 5;
    }
    WriteOut("offered\n");
    tool::ServeMessages(nullptr, seconds * 1000);
    return 0;
}

int HoldPastOwner(DWORD ms) {
    HWND window = MakeWindow();
    if (window == nullptr || !Open(window)) {
        return 4;
    }
    WriteOut("holding\n");
    const DWORD start = GetTickCount();
    // nuvo's owner window is a hidden top-level one; nuvop's reader keeps a
    // message-only one, which FindWindowA does not look for.
    while (FindWindowA("NuvoClipboardOwner", nullptr) == nullptr &&
           FindWindowExA(HWND_MESSAGE, nullptr, "NuvoClipboardOwner", nullptr) == nullptr) {
        if (GetTickCount() - start > 30000) {
            CloseClipboard();
            WriteOut("no owner seen\n");
            return 3;
        }
        Sleep(1);
    }
    Sleep(ms);
    CloseClipboard();
    DestroyWindow(window);
    WriteOut("released\n");
    return 0;
}

double Milliseconds(LARGE_INTEGER from) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Tries to open the clipboard (with its own window, as a program that copies
// or pastes does) until it opens or seconds have passed.
int OpenWithin(DWORD seconds) {
    HWND window = MakeWindow();
    if (window == nullptr) {
        return 4;
    }
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    while (!OpenClipboard(window)) {
        if (Milliseconds(start) > seconds * 1000.0) {
            WriteOut("never\n");
            return 1;
        }
        Sleep(5);
    }
    CloseClipboard();
    WriteOut("opened " + std::to_string(static_cast<long>(Milliseconds(start))) + "\n");
    return 0;
}

// Watches, without opening it, for the clipboard to be opened by another
// program and closed again, within seconds: "busy <milliseconds it was open>",
// or "busy none" when no one opened it.
int BusySpan(DWORD seconds) {
    LARGE_INTEGER start, opened;
    QueryPerformanceCounter(&start);
    while (GetOpenClipboardWindow() == nullptr) {
        if (Milliseconds(start) > seconds * 1000.0) {
            WriteOut("busy none\n");
            return 0;
        }
        Sleep(0);
    }
    QueryPerformanceCounter(&opened);
    while (GetOpenClipboardWindow() != nullptr) {
        Sleep(0);
    }
    char text[64];
    std::snprintf(text, sizeof text, "busy %.1f\n", Milliseconds(opened));
    WriteOut(text);
    return 0;
}

int Owner() {
    HWND owner = GetClipboardOwner();
    DWORD process = 0;
    if (owner != nullptr && IsWindow(owner)) {
        GetWindowThreadProcessId(owner, &process);
    }
    WriteOut(process == 0 ? std::string("owner none\n")
                          : "owner " + std::to_string(process) + "\n");
    return 0;
}

int Usage() {
    WriteErr(
        "usage: clipview.exe formats | text | wide | locale | digest | wide-digest | fill | empty"
        " | unicode HEX | picture | place ITEM... | dump | hold [SECONDS] | owner"
        " | promise[-silent|-files] SECONDS | promise-registered[-silent] NAME SECONDS"
        " | promise-stuck SECONDS | promise-late MS SECONDS"
        " | ansi-only LOCALE SECONDS | hold-past-owner MS | open-within SECONDS"
        " | busy-span SECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command == "formats" && argc == 2) {
        return ListFormats();
    }
    if (command == "text" && argc == 2) {
        return DumpText(false);
    }
    if (command == "wide" && argc == 2) {
        return DumpText(false, CF_UNICODETEXT);
    }
    if (command == "locale" && argc == 2) {
        return DumpText(false, CF_LOCALE);
    }
    if (command == "digest" && argc == 2) {
        return DumpText(true);
    }
    if (command == "wide-digest" && argc == 2) {
        return DumpText(true, CF_UNICODETEXT);
    }
    if (command == "fill" && argc == 2) {
        return Fill();
    }
    if (command == "empty" && argc == 2) {
        return Empty();
    }
    if (command == "hold" && argc == 2) {
        return Hold(INFINITE);
    }
    if (command == "unicode" && argc == 3) {
        return PlaceUnicode(argv[2]);
    }
    if (command == "picture" && argc == 2) {
        return PlacePicture();
    }
    if (command == "place" && argc >= 3) {
        return Place(argc - 2, argv + 2);
    }
    if (command == "dump" && argc == 2) {
        return Dump();
    }
    if (command == "hold" && argc == 3) {
        return Hold(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) * 1000);
    }
    if (argc == 3 &&
        (command == "promise" || command == "promise-silent" || command == "promise-files" ||
         command == "open-within" || command == "busy-span")) {
        const DWORD seconds = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
        if (command == "promise" || command == "promise-silent") {
            return Promise(seconds, command == "promise");
        }
        if (command == "promise-files") {
            return Promise(seconds, true, CF_HDROP);
        }
        return command == "open-within" ? OpenWithin(seconds) : BusySpan(seconds);
    }
    if ((command == "promise-registered" || command == "promise-registered-silent") && argc == 4) {
        return Promise(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)),
                       command == "promise-registered", RegisterClipboardFormatA(argv[2]));
    }
    if (command == "promise-stuck" && argc == 3) {
        return PromiseRendering(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) * 1000,
                                false, static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) + 1);
    }
    if (command == "promise-late" && argc == 4) {
        return PromiseRendering(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)), true,
                                static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    }
    if (command == "ansi-only" && argc == 4) {
        return AnsiOnly(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 16)),
                        static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    }
    if (command == "hold-past-owner" && argc == 3) {
        return HoldPastOwner(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    }
    if (command == "owner" && argc == 2) {
        return Owner();
    }
    return Usage();
}
