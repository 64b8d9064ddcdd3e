// nuvop: writes the text on the Windows clipboard to standard output.
#include <string>
#include <string_view>

#include "base/ansi_win32.h"
#include "base/failure.h"
#include "base/wide_text.h"
#include "command/command_line_win32.h"
#include "command/nuvop_help_screen_win32.h"
#include "output/standard_output_win32.h"
#include "run/end_run_win32.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_api.h"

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
        ReadClipboardText(sys::kUnicodeTextFormat, WriteToConsole);
    } else if (utf8) {
        ReadClipboardText(sys::kUnicodeTextFormat, [](std::string_view bytes) {
            WriteUtf8(bytes);
            CheckWritten();
        });
    } else {
        ReadClipboardText(sys::kTextFormat, [](std::string_view text) {
            StandardOutput().WriteThrough(text, SystemLeadBytes());
            CheckWritten();
        });
    }
    EndRun(0);
}

}  // namespace

int main() { nuvo::RunProgram(Run); }
