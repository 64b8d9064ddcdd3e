// clip_writer.exe: copies to the clipboard as programs do, step after step,
// for the tests of nuvop's watch.
//
//   clip_writer.exe STEP...
//
//   text:HEX            empties the clipboard and places CF_TEXT: the bytes HEX
//                       (two hex digits a byte) and a zero byte
//   unicode:HEX         the same with CF_UNICODETEXT only (UTF-16LE bytes HEX)
//   picture             the same with a 1x1 CF_DIB only: a change with no text
//   marked:NAME:HEX     CF_TEXT HEX, and beside it the registered format NAME
//                       holding one byte (hex digits in NAME's place are taken
//                       as the name's bytes: the names hold spaces)
//   valued:NAME:V:HEX   CF_TEXT HEX, and NAME holding the DWORD V
//   promised:NAME:HEX   CF_TEXT HEX, and NAME promised and never rendered:
//                       when the writer ends, the system drops it
//   late:HEX            promises CF_TEXT and renders HEX when asked
//                       (WM_RENDERFORMAT, or WM_RENDERALLFORMATS at the end)
//   busy:HEX:MS         places CF_TEXT HEX, then opens the clipboard again at
//                       once and keeps it open for MS milliseconds
//   burst:N:HEX         N copies back to back: HEX followed by the copy's
//                       number in decimal
//   large:N:BYTES:MS    N copies, MS milliseconds apart: BYTES bytes of "x"
//                       followed by the copy's number in decimal
//   sleep:MS            waits MS milliseconds, serving its messages
//   never:MS            promises CF_TEXT, then takes no messages at all for
//                       MS milliseconds and ends: a reader that asks waits
//                       until then (as the last step)
//
// Exit status: 0 done, 2 bad command line, 4 a clipboard call failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool_common.h"

namespace {

constexpr char kClassName[] = "NuvoTestClipWriter";

std::string Promised;      // the text a late step renders when asked
bool PromiseOpen = false;  // until it is rendered or another step places its own

HGLOBAL Block(const void* bytes, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

HGLOBAL TextBlock(const std::string& text) { return Block(text.c_str(), text.size() + 1); }

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RENDERFORMAT && wParam == CF_TEXT && PromiseOpen) {
        SetClipboardData(CF_TEXT, TextBlock(Promised));
        PromiseOpen = false;
        return 0;
    }
    if (message == WM_RENDERALLFORMATS && PromiseOpen) {
        PromiseOpen = false;
        if (OpenClipboard(window)) {
            if (GetClipboardOwner() == window) {
                SetClipboardData(CF_TEXT, TextBlock(Promised));
            }
            CloseClipboard();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND Window = nullptr;

bool Open() {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (OpenClipboard(Window)) {
            return true;
        }
        Sleep(10);
    }
    std::fprintf(stderr, "clip_writer: OpenClipboard failed, error %lu\n", GetLastError());
    return false;
}

// Empties the clipboard and places the items; a null block is a promise.
bool Place(const std::vector<std::pair<UINT, HGLOBAL>>& items) {
    if (!Open()) {
        return false;
    }
    EmptyClipboard();
    PromiseOpen = false;
    for (const auto& item : items) {
        SetClipboardData(item.first, item.second);
    }
    CloseClipboard();
    return true;
}

HGLOBAL Picture() {
    struct {
        BITMAPINFOHEADER header;
        unsigned char pixel[4];
    } dib = {};
    dib.header.biSize = sizeof dib.header;
    dib.header.biWidth = 1;
    dib.header.biHeight = 1;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 24;
    dib.header.biCompression = BI_RGB;
    dib.header.biSizeImage = sizeof dib.pixel;
    return Block(&dib, sizeof dib);
}

std::vector<std::string> Fields(const char* step) {
    std::vector<std::string> fields;
    std::string field;
    for (const char* p = step; *p != '\0'; ++p) {
        if (*p == ':') {
            fields.push_back(field);
            field.clear();
        } else {
            field += *p;
        }
    }
    fields.push_back(field);
    return fields;
}

bool Hex(const std::string& hex, std::string& bytes) { return tool::DecodeHex(hex.c_str(), bytes); }

DWORD Number(const std::string& text) {
    return static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
}

// 0 done, 2 a bad step, 4 a failed call.
int Step(const char* step) {
    const std::vector<std::string> f = Fields(step);
    const std::string& kind = f[0];
    std::string text, name;
    if (kind == "text" && f.size() == 2 && Hex(f[1], text)) {
        return Place({{CF_TEXT, TextBlock(text)}}) ? 0 : 4;
    }
    if (kind == "unicode" && f.size() == 2 && Hex(f[1], text)) {
        text.append(2, '\0');
        return Place({{CF_UNICODETEXT, Block(text.data(), text.size())}}) ? 0 : 4;
    }
    if (kind == "picture" && f.size() == 1) {
        return Place({{CF_DIB, Picture()}}) ? 0 : 4;
    }
    if (kind == "marked" && f.size() == 3 && Hex(f[1], name) && Hex(f[2], text)) {
        const char one = 1;
        return Place({{CF_TEXT, TextBlock(text)},
                      {RegisterClipboardFormatA(name.c_str()), Block(&one, 1)}})
                   ? 0
                   : 4;
    }
    if (kind == "valued" && f.size() == 4 && Hex(f[1], name) && Hex(f[3], text)) {
        const DWORD value = Number(f[2]);
        return Place({{CF_TEXT, TextBlock(text)},
                      {RegisterClipboardFormatA(name.c_str()), Block(&value, sizeof value)}})
                   ? 0
                   : 4;
    }
    if (kind == "promised" && f.size() == 3 && Hex(f[1], name) && Hex(f[2], text)) {
        return Place(
                   {{CF_TEXT, TextBlock(text)}, {RegisterClipboardFormatA(name.c_str()), nullptr}})
                   ? 0
                   : 4;
    }
    if (kind == "late" && f.size() == 2 && Hex(f[1], text)) {
        Promised = text;
        const bool placed = Place({{CF_TEXT, nullptr}});
        PromiseOpen = placed;
        return placed ? 0 : 4;
    }
    if (kind == "busy" && f.size() == 3 && Hex(f[1], text)) {
        if (!Place({{CF_TEXT, TextBlock(text)}}) || !Open()) {
            return 4;
        }
        tool::ServeMessages(nullptr, Number(f[2]));
        CloseClipboard();
        return 0;
    }
    if (kind == "burst" && f.size() == 3 && Hex(f[2], text)) {
        for (DWORD i = 0; i < Number(f[1]); ++i) {
            if (!Place({{CF_TEXT, TextBlock(text + std::to_string(i))}})) {
                return 4;
            }
        }
        return 0;
    }
    if (kind == "large" && f.size() == 4) {
        const std::string bytes(Number(f[2]), 'x');
        for (DWORD i = 0; i < Number(f[1]); ++i) {
            if (!Place({{CF_TEXT, TextBlock(bytes + std::to_string(i))}})) {
                return 4;
            }
            tool::ServeMessages(nullptr, Number(f[3]));
        }
        return 0;
    }
    if (kind == "sleep" && f.size() == 2) {
        tool::ServeMessages(nullptr, Number(f[1]));
        return 0;
    }
    if (kind == "never" && f.size() == 2) {
        if (!Place({{CF_TEXT, nullptr}})) {
            return 4;
        }
        Sleep(Number(f[1]));
        ExitProcess(0);
    }
    std::fprintf(stderr, "clip_writer: bad step %s\n", step);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    Window = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
    if (Window == nullptr) {
        std::fprintf(stderr, "clip_writer: CreateWindowExA failed\n");
        return 4;
    }
    for (int i = 1; i < argc; ++i) {
        if (const int status = Step(argv[i])) {
            return status;
        }
    }
    // A promise still open is kept: rendered now, before the window goes.
    DestroyWindow(Window);
    return 0;
}
