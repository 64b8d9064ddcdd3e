// nuvop: writes the text on the Windows clipboard to standard output; with
// no text there, the names of a file list; with /F, the clipboard's formats;
// with /W, every text copied from then on.
#include <algorithm>
#include <string>
#include <string_view>

#include "base/code_page_win32.h"
#include "base/failure.h"
#include "base/wide_text.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_api.h"
#include "clipboard/clipboard_wait_win32.h"
#include "clipboard/format_names.h"
#include "command/command_line_win32.h"
#include "command/nuvop_help_screen_win32.h"
#include "output/console_win32.h"
#include "output/standard_output_win32.h"
#include "run/end_run_win32.h"
#include "text/line_ends.h"
#include "watch/watch_rules.h"
#include "watch/watch_win32.h"

namespace {

using namespace nuvo;

// How the text reaches standard output: bytes of the ANSI code page, UTF-8
// (/U), or UTF-16 on a console, where every character shows whatever its
// code page.
enum class Form {
    Ansi,
    Utf8,
    Console,
};

Form OutputForm = Form::Ansi;
// /L: every CR LF written becomes LF.
bool LfOnly = false;
LfLineEnds<char> ByteLineEnds;
LfLineEnds<char16_t> UnitLineEnds;

std::u16string_view Units(std::string_view bytes) {
    return {reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2};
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
ReadOptions OneShot() {
    ReadOptions options;
    options.busyRetries = kBusyRetries;
    return options;
}

bool ReadText(unsigned format, const std::function<void(std::string_view text)>& use) {
    return ReadClipboardTextWithin(format, use, OneShot(), kRenderWait);
}

bool ReadFiles(const std::function<void(const FileList& list)>& use) {
    return ReadClipboardFilesWithin(use, OneShot(), kRenderWait);
}

// A reader that has closed the pipe wants no more: that ends the run quietly,
// once the clipboard is closed again.
void CheckWritten() {
    const std::uint32_t error = StandardOutput().TakeError();
    if (ReaderHasGone(error)) {
        RaiseReaderGone();
    }
    CheckInOut(error);
}

void WriteBytes(std::string_view bytes) {
    if (!LfOnly) {
        StandardOutput().WriteThrough(bytes);
        CheckWritten();
        return;
    }
    // Made a piece at a time, so that the changed text never needs the room
    // of the whole.
    constexpr std::size_t kPieceBytes = 64 * 1024;
    std::string piece;
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kPieceBytes);
        piece.clear();
        ByteLineEnds.Append(piece, bytes.substr(0, n));
        StandardOutput().WriteThrough(piece);
        CheckWritten();
        bytes.remove_prefix(n);
    }
}

void WriteToConsole(std::u16string_view text) {
    if (!LfOnly) {
        CheckInOut(WriteStandardOutputText(text));
        return;
    }
    std::u16string piece;
    while (!text.empty()) {
        const std::size_t n = WidePieceLength(text, kLargestConsoleWrite);
        piece.clear();
        UnitLineEnds.Append(piece, text.substr(0, n));
        CheckInOut(WriteStandardOutputText(piece));
        text.remove_prefix(n);
    }
}

// UTF-8 made and written a piece at a time, so that it never needs the room
// of the whole text.
void WriteUtf8(std::u16string_view text) {
    constexpr std::size_t kPieceUnits = 64 * 1024;
    std::string piece;
    while (!text.empty()) {
        const std::size_t n = WidePieceLength(text, kPieceUnits);
        piece.clear();
        AppendUtf8(piece, text.substr(0, n));
        WriteBytes(piece);
        text.remove_prefix(n);
    }
}

// Text in UTF-16, in the output's form; to ANSI bytes as the system converts
// a Unicode text for CF_TEXT.
void WriteWide(std::u16string_view text) {
    switch (OutputForm) {
        case Form::Console: WriteToConsole(text); break;
        case Form::Utf8: WriteUtf8(text); break;
        case Form::Ansi: WriteBytes(AnsiFromWide(text)); break;
    }
}

// Text in the ANSI code page, in the output's form.
void WriteAnsi(std::string_view bytes) {
    if (OutputForm == Form::Ansi) {
        WriteBytes(bytes);
    } else {
        WriteWide(WideFromAnsi(bytes));
    }
}

// The paths of a file list, one a line, in the list's order.
void WriteFileList(const FileList& list) {
    for (const std::string& name : list.names) {
        if (list.wide) {
            std::u16string line(Units(name));
            line += u"\r\n";
            WriteWide(line);
        } else {
            WriteAnsi(name + "\r\n");
        }
    }
}

// One line per format on the clipboard: its number and its name.
void WriteFormats() {
    for (const ClipboardFormat& format : ListClipboardFormats(kBusyRetries)) {
        WriteWide(FormatLine(format.format, format.registeredName) + u"\r\n");
    }
}

// A CR held back at the very end had no LF after it.
void FinishLineEnds() {
    if (OutputForm == Form::Console) {
        std::u16string rest;
        UnitLineEnds.Finish(rest);
        if (!rest.empty()) {
            CheckInOut(WriteStandardOutputText(rest));
        }
    } else {
        std::string rest;
        ByteLineEnds.Finish(rest);
        StandardOutput().WriteThrough(rest);
        CheckWritten();
    }
}

// One record of the watch in the output's form, built whole and handed over
// at once: the text and its end.
void WriteRecord(std::string_view text, RecordEnd end) {
    if (OutputForm == Form::Console) {
        std::u16string record(Units(text));
        record += Units(RecordSuffix(text, end, true));
        if (LfOnly) {
            std::u16string lf;
            LfLineEnds<char16_t> ends;
            ends.Append(lf, record);
            ends.Finish(lf);
            record.swap(lf);
        }
        CheckInOut(WriteStandardOutputText(record));
        return;
    }
    std::string record;
    if (OutputForm == Form::Utf8) {
        AppendUtf8(record, Units(text));
    } else {
        record.assign(text);
    }
    record += RecordSuffix(record, end, false);
    if (LfOnly) {
        std::string lf;
        LfLineEnds<char> ends;
        ends.Append(lf, record);
        ends.Finish(lf);
        record.swap(lf);
    }
    StandardOutput().WriteThrough(record);
    CheckWritten();
}

[[noreturn]] void Watch(RecordEnd end) {
    AtEndOfRun([](void*) { LeaveClipboardChain(); });
    WatchClipboard(OutputForm == Form::Ansi ? sys::kTextFormat : sys::kUnicodeTextFormat,
                   [end](std::string_view text) { WriteRecord(text, end); });
}

void Run() {
    AtEndOfRun([](void*) { FreeClipboard(); });
    const HelpRequest request = GetHelpRequest();
    if (request != kNoArguments && request != kNoHelp) {
        ShowNuvopHelpScreen();
        EndRun(0);
    }
    LfOnly = FindSwitch("L") != 0;
    OutputForm = StandardOutputIsConsole() ? Form::Console
                 : FindSwitch("U") != 0    ? Form::Utf8
                                           : Form::Ansi;
    if (FindSwitch("F") != 0) {
        WriteFormats();
    } else if (FindSwitch("W") != 0) {
        Watch(FindSwitch("Z") != 0 ? RecordEnd::kZero : RecordEnd::kLine);
    } else if (OutputForm == Form::Ansi) {
        if (!ReadText(sys::kTextFormat, WriteBytes)) {
            ReadFiles(WriteFileList);
        }
    } else if (!ReadText(sys::kUnicodeTextFormat,
                         [](std::string_view bytes) { WriteWide(Units(bytes)); })) {
        ReadFiles(WriteFileList);
    }
    if (LfOnly) {
        FinishLineEnds();
    }
    EndRun(0);
}

}  // namespace

int main() { nuvo::RunProgram(Run); }
