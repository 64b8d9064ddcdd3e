// nuvop: writes the text on the Windows clipboard to standard output.
#include <string>
#include <string_view>

#include "base/ansi_win32.h"
#include "base/failure.h"
#include "base/wide_text.h"
#include "command/command_line_win32.h"
#include "command/nuvop_help_screen_win32.h"
#include "command/standard_output_win32.h"
#include "run/end_run_win32.h"
#include "transfer/clipboard.h"
#include "transfer/clipboard_api.h"
#include "transfer/clipboard_wait_win32.h"

namespace {

using namespace nuvo;

std::u16string_view Units(std::string_view bytes) {
    return {reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2};
}

// Every character shows on a console whatever its code page.
void WriteToConsole(std::string_view bytes) {
    IoResult = WriteStandardOutputText(Units(bytes));
    CheckIo();
}

// UTF-8 made and written a piece at a time, so that it never needs the room
// of the whole text.
void WriteUtf8(std::string_view bytes) {
    constexpr std::size_t kPieceUnits = 64 * 1024;
    std::u16string_view text = Units(bytes);
    std::string piece;
    while (!text.empty() && IoResult == 0) {
        const std::size_t n = WidePieceLength(text, kPieceUnits);
        piece.clear();
        AppendUtf8(piece, text.substr(0, n));
        StandardOutput().WriteThrough(piece, SystemLeadBytes());
        text.remove_prefix(n);
    }
}

// Windows gives up on an owner that has not rendered its text after about
// 30 s; Wine waits as long as the owner lives, keeping every other program
// out of the clipboard meanwhile. The tests build a copy with a short wait.
#ifndef NUVOP_RENDER_WAIT_MS
#define NUVOP_RENDER_WAIT_MS 30000
#endif
constexpr unsigned kRenderWait = NUVOP_RENDER_WAIT_MS;

// One look at the clipboard: a clipboard manager that reads what was just
// copied keeps it busy for a moment, so a busy clipboard is tried again.
void ReadText(unsigned format, const std::function<void(std::string_view text)>& use) {
    ReadOptions options;
    options.busyRetries = kBusyRetries;
    ReadClipboardTextWithin(format, use, options, kRenderWait);
}

// A reader that has closed the pipe wants no more: that ends the run quietly.
void CheckWritten() {
    if (ReaderHasGone(IoResult)) {
        IoResult = 0;
        EndRun(0);
    }
    CheckIo();
}

void Run() {
    AtEndOfRun(FreeClipboard);
    const HelpRequest request = GetHelpRequest();
    if (request != kNoArguments && request != kNoHelp) {
        ShowNuvopHelpScreen();
        EndRun(0);
    }
    const bool utf8 = FindSwitch("U") != 0;
    if (StandardOutputIsConsole()) {
        ReadText(sys::kUnicodeTextFormat, WriteToConsole);
    } else if (utf8) {
        ReadText(sys::kUnicodeTextFormat, [](std::string_view bytes) {
            WriteUtf8(bytes);
            CheckWritten();
        });
    } else {
        ReadText(sys::kTextFormat, [](std::string_view text) {
            StandardOutput().WriteThrough(text, SystemLeadBytes());
            CheckWritten();
        });
    }
    EndRun(0);
}

}  // namespace

int main() { nuvo::RunProgram(Run); }
