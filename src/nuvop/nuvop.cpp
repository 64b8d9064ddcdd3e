// nuvop: writes the text on the Windows clipboard to standard output; with
// no text there, the names of a file list; with /F, the clipboard's formats;
// with /P its picture, with /M, /D and /R the HTML or RTF of a copy; with /W,
// every text copied from then on.
#include <functional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/messages.h"
#include "clipboard/fetch.h"
#include "clipboard/fetch_worker_win32.h"
#include "clipboard/file_list.h"
#include "clipboard/format_names.h"
#include "clipboard/rich_text.h"
#include "picture/dib.h"
#include "picture/png_writer.h"
#include "command/command_line_win32.h"
#include "command/nuvop_help_screen_win32.h"
#include "output/sink_win32.h"
#include "output/standard_output_win32.h"
#include "run/end_run_win32.h"
#include "run/report_win32.h"
#include "run/run_control_win32.h"
#include "watch/watch_rules.h"
#include "watch/watch_win32.h"

namespace {

using namespace nuvo;

// Windows gives up on an owner that has not rendered its text after about
// 30 s; Wine waits as long as the owner lives, keeping every other program
// out of the clipboard meanwhile. The tests build a copy with a short wait,
// and one that takes the viewer chain where the listener exists.
#ifndef NUVOP_RENDER_WAIT_MS
#define NUVOP_RENDER_WAIT_MS 30000
#endif
#ifndef NUVOP_FORCE_VIEWER_CHAIN
#define NUVOP_FORCE_VIEWER_CHAIN 0
#endif

// What the run does, decided once from its command line.
enum class Output {
    kText,          // the text, else the file list
    kFormats,       // /F
    kWatch,         // /W
    kWatchFormats,  // /W /F: the formats of each copy
    kPicture,       // /P: the picture as PNG
    kHtml,          // /M: the HTML of what was copied
    kHtmlDocument,  // /D: the whole HTML document around it
    kRtf,           // /R: the RTF
};

// The outputs that write one block of the clipboard, by their switches: of
// these, the first given wins.
constexpr struct {
    const char* letter;
    Output output;
} kBlockOutputs[] = {{"P", Output::kPicture},
                     {"M", Output::kHtml},
                     {"D", Output::kHtmlDocument},
                     {"R", Output::kRtf}};

// The one of kBlockOutputs given first; kText when none is.
Output FirstBlockOutput() {
    Output first = Output::kText;
    std::size_t firstAt = 0;
    for (const auto& block : kBlockOutputs) {
        const std::size_t at = FindSwitch(block.letter);
        if (at != 0 && (firstAt == 0 || at < firstAt)) {
            first = block.output;
            firstAt = at;
        }
    }
    return first;
}

struct RunSettings {
    Output output = Output::kText;
    OutputForm form = OutputForm::kAnsi;
    bool lfOnly = false;                     // /L
    RecordEnd recordEnd = RecordEnd::kLine;  // /Z
};

RunSettings Decide() {
    RunSettings run;
    const bool formats = FindSwitch("F") != 0;
    const bool watch = FindSwitch("W") != 0;
    // /F picks first; a block's switch then, with /W too (one block, then
    // the end).
    const Output block = FirstBlockOutput();
    run.output = formats                  ? (watch ? Output::kWatchFormats : Output::kFormats)
                 : block != Output::kText ? block
                 : watch                  ? Output::kWatch
                                          : Output::kText;
    run.form = StandardOutputIsConsole() ? OutputForm::kConsole
               : FindSwitch("U") != 0    ? OutputForm::kUtf8
                                         : OutputForm::kAnsi;
    run.lfOnly = FindSwitch("L") != 0;
    run.recordEnd = FindSwitch("Z") != 0 ? RecordEnd::kZero : RecordEnd::kLine;
    return run;
}

// The text is read in the form it is written in: CF_TEXT's bytes as they
// are, or the Unicode text for UTF-8 and the console.
unsigned TextFormatOf(OutputForm form) {
    return form == OutputForm::kAnsi ? sys::kTextFormat : sys::kUnicodeTextFormat;
}

// used: as FetchedText::Use takes it.
void WriteText(Sink& sink, FetchedText& text,
               const std::function<void(std::string_view piece)>& used = {}) {
    const bool unicode = text.Unicode();
    text.Use([&sink,
              unicode](std::string_view piece) { unicode ? sink.Wide(piece) : sink.Ansi(piece); },
             used);
}

// The paths of a file list, one a line, in the list's order.
void WriteFileList(Sink& sink, const FileList& list) {
    for (const std::string& name : list.names) {
        list.wide ? sink.Wide(name) : sink.Ansi(name);
        sink.Ascii("\r\n");
    }
}

// One line per format on the clipboard: its number and its name.
void WriteFormats(Sink& sink, const std::vector<ClipboardFormat>& formats) {
    for (const ClipboardFormat& format : formats) {
        sink.Wide(FormatLine(format.format, format.registeredName));
        sink.Ascii("\r\n");
    }
}

// What a block output asks the fetch for, and its reports.
struct BlockWanted {
    std::vector<BlockChoice> choices;
    MessageId none;          // none of the choices on the clipboard
    MessageId notDelivered;  // listed, and its owner did not hand it over
};

// The block as the fetch copied it out, the clipboard closed again.
FetchResult FetchBlock(FetchWorker& worker, const BlockWanted& wanted) {
    FetchRequest request;
    request.block = wanted.choices;
    request.busyRetries = kBusyRetries;
    FetchResult result = worker.Fetch(request, {});
    // An owner given up on declined the block, not a text.
    if (result.outcome == FetchOutcome::kGivenUp ||
        result.outcome == FetchOutcome::kBlockNotDelivered) {
        throw Failure{"Exception", wanted.notDelivered, 0, NUVO_HERE};
    }
    if (IsFetchFailure(result.outcome)) {
        throw FetchFailure(result.outcome, NUVO_HERE);
    }
    if (result.outcome != FetchOutcome::kBlock) {
        throw Failure{"Exception", wanted.none, 0, NUVO_HERE};
    }
    return result;
}

// The clipboard's picture as a PNG file: the program's own PNG byte for
// byte, or its DIB encoded once the clipboard is closed.
void WritePicture(Sink& sink, FetchWorker& worker) {
    // PNG bytes on a screen are noise: nothing is read.
    if (sink.Form() == OutputForm::kConsole) {
        throw Failure{"Exception", kPictureToConsoleMessage, 0, NUVO_HERE};
    }
    FetchResult result = FetchBlock(worker, {{{.registeredName = sys::kPngFormatName},
                                              {.standard = {sys::kDibV5Format, sys::kDibFormat}}},
                                             kNoPictureMessage,
                                             kPictureNotDeliveredMessage});
    if (result.blockChoice == 0) {
        sink.Binary(result.block);
        return;
    }
    const std::optional<Picture> picture = DecodeDib(result.block);
    std::string().swap(result.block);
    if (!picture) {
        throw Failure{"Exception", kPictureUnreadableMessage, 0, NUVO_HERE};
    }
    sink.Binary(EncodePng(*picture));
}

// The HTML of a copy, its selection or its whole document, as UTF-8 bytes.
void WriteHtml(Sink& sink, FetchWorker& worker, HtmlPart part) {
    const FetchResult result = FetchBlock(worker, {{{.registeredName = kHtmlFormatName}},
                                                   kNoHtmlMessage,
                                                   kHtmlNotDeliveredMessage});
    const std::optional<std::string_view> html = HtmlFormatPart(result.block, part);
    if (!html) {
        throw Failure{"Exception", kHtmlUnreadableMessage, 0, NUVO_HERE};
    }
    sink.Utf8(*html);
}

void WriteRtf(Sink& sink, FetchWorker& worker) {
    const FetchResult result =
        FetchBlock(worker,
                   {{{.registeredName = kRtfFormatName}}, kNoRtfMessage, kRtfNotDeliveredMessage});
    sink.Unconverted(RtfText(result.block));
}

void OneShot(const RunSettings& run, Sink& sink, FetchWorker& worker) {
    FetchRequest request;
    request.formats = run.output == Output::kFormats;
    request.textFormat = TextFormatOf(run.form);
    request.fileList = true;
    // A clipboard manager that reads what was just copied keeps it busy for
    // a moment.
    request.busyRetries = kBusyRetries;
    FetchResult result =
        worker.Fetch(request, [&sink](FetchedText& text) { WriteText(sink, text); });
    if (IsFetchFailure(result.outcome)) {
        throw FetchFailure(result.outcome, NUVO_HERE);
    }
    switch (result.outcome) {
        case FetchOutcome::kText:
            if (!result.usedInPlace) {
                WriteText(sink, result.text);
            }
            break;
        case FetchOutcome::kFileList: {
            // A list another program made wrong is a report: the files asked
            // for are not there to be written.
            const std::optional<FileList> list = ParseFileList(result.fileList);
            if (!list) {
                throw Failure{"Exception", kFileListUnreadableMessage, 0, NUVO_HERE};
            }
            WriteFileList(sink, *list);
            break;
        }
        case FetchOutcome::kFormats: WriteFormats(sink, result.formats); break;
        default: break;
    }
}

// One record of the watch: the text and its end, whole however the run
// ends (RecordHold), unless it equals the last text written or is empty.
void WriteRecord(Sink& sink, RecordFilter& filter, RecordEnd end, FetchedText& text) {
    if (text.Size() == 0) {
        return;
    }
    TextDigester digester;
    const auto digest = [&digester](std::string_view piece) { digester.Add(piece); };
    // Only a text as long as the last one can equal it; others are digested
    // as they are written, the last piece once the record is out, so that
    // the digest holds up neither the record nor the next.
    const bool mayRepeat = filter.MayRepeat(text.Size());
    if (mayRepeat) {
        text.Visit(digest);
        if (!filter.Take(digester.Finish())) {
            return;
        }
    }
    // The end is of the text's own kind: UTF-16 units after a Unicode text.
    const bool wide = text.BlockIsUnicode();
    const std::string_view suffix = RecordSuffix(text.Tail(), end, wide);
    RecordHold hold;
    WriteText(sink, text, mayRepeat ? std::function<void(std::string_view)>() : digest);
    wide ? sink.Wide(suffix) : sink.Ascii(suffix);
    sink.EndText();
    hold.Finish();
    if (!mayRepeat) {
        text.Visit(digest);
        filter.Take(digester.Finish());
    }
}

// One record of /W /F: the list of formats of one copy, and its end.
void WriteFormatsRecord(Sink& sink, RecordEnd end, const std::vector<ClipboardFormat>& formats) {
    if (formats.empty()) {
        return;
    }
    RecordHold hold;
    WriteFormats(sink, formats);
    sink.Ascii(RecordSuffix("\r\n", end, false));
    sink.EndText();
    hold.Finish();
}

[[noreturn]] void Watch(const RunSettings& run, Sink& sink, FetchWorker& worker) {
    AtEndOfRun([](void*) { LeaveClipboardChain(); });
    const PrivacyFormats privacy = RegisterPrivacyFormats();
    ClipboardWatch watch({.forceChain = NUVOP_FORCE_VIEWER_CHAIN != 0});
    FetchRequest request;
    request.formats = run.output == Output::kWatchFormats;
    request.textFormat = request.formats ? 0 : TextFormatOf(run.form);
    request.privacy = &privacy;
    // A mark that was only promised goes with its owner: what is left of
    // the content then is still not to be written.
    PrivateContent lastPrivate;
    request.lastPrivate = &lastPrivate;
    RecordFilter filter;
    unsigned busyAttempts = 0;
    const auto write = [&](FetchedText& text) { WriteRecord(sink, filter, run.recordEnd, text); };
    for (;;) {
        watch.AwaitChange(busyAttempts == 0 ? kNoRetry : BusyRetryDelay(busyAttempts - 1),
                          worker.IdleEvent());
        FetchResult result = worker.Fetch(request, write);
        if (result.outcome == FetchOutcome::kBusy) {
            // Tried again after short waits; a newer copy meanwhile is read instead.
            ++busyAttempts;
            continue;
        }
        busyAttempts = 0;
        watch.Handled(result.sequence);
        if (result.outcome == FetchOutcome::kPrivate) {
            lastPrivate = std::move(result.privateContent);
            lastPrivate.sequence = result.sequence;
        } else if (!IsFetchFailure(result.outcome)) {
            lastPrivate = {};
        }
        if (IsFetchFailure(result.outcome)) {
            // A report for this record; the watch goes on with the next.
            WriteReport(FetchFailure(result.outcome, NUVO_HERE));
        } else if (result.outcome == FetchOutcome::kText && !result.usedInPlace) {
            write(result.text);
        } else if (result.outcome == FetchOutcome::kFormats) {
            WriteFormatsRecord(sink, run.recordEnd, result.formats);
        }
    }
}

void Run() {
    GuardRun();
    const RunSettings run = Decide();
    Sink sink(run.form, run.lfOnly);
    sink.OnProgress(NoteProgress);
    const HelpRequest request = GetHelpRequest();
    if (request != kNoArguments && request != kNoHelp) {
        ShowNuvopHelpScreen(sink.Screen());
    } else {
        FetchWorker worker(NUVOP_RENDER_WAIT_MS);
        if (run.output == Output::kWatch || run.output == Output::kWatchFormats) {
            Watch(run, sink, worker);
        }
        switch (run.output) {
            case Output::kPicture: WritePicture(sink, worker); break;
            case Output::kHtml: WriteHtml(sink, worker, HtmlPart::kFragment); break;
            case Output::kHtmlDocument: WriteHtml(sink, worker, HtmlPart::kDocument); break;
            case Output::kRtf: WriteRtf(sink, worker); break;
            default: OneShot(run, sink, worker); break;
        }
    }
    sink.Finish();
}

}  // namespace

int main() { nuvo::RunProgram(Run); }
