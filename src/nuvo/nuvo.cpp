// nuvo: copies what is piped or redirected into it to the Windows clipboard.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_line_win32.h"
#include "command/help_screen_win32.h"
#include "run/end_run_win32.h"
#include "capture/capture_win32.h"
#include "clipboard/clipboard.h"
#include "capture/copy_guard_win32.h"
#include "base/failure.h"
#include "base/messages.h"
#include "clipboard/clipboard_api.h"
#include "picture/picture_file.h"
#include "picture/png_writer.h"

namespace {

// A whole PNG or BMP file piped in goes onto the clipboard as a picture and
// no text: PNG with the piped bytes (for a BMP, a PNG made from it), then a
// 32-bit CF_DIBV5 with its alpha and a 24-bit CF_DIB over white for
// programs that ignore alpha. A whole file that does not decode is a report.
void PlacePictureFile(std::string& file, const std::optional<nuvo::Picture>& picture) {
    using namespace nuvo;
    if (!picture) {
        throw Failure{"Exception", kPictureUndecodableMessage, 0, NUVO_HERE};
    }
    const std::string png =
        PictureFileKindOf(file) == PictureFileKind::kPng ? std::move(file) : EncodePng(*picture);
    std::string().swap(file);
    const std::string dibV5 = EncodeDibV5(*picture);
    const std::string dib = EncodeDib24(*picture);
    const unsigned pngFormat = sys::RegisterFormat(sys::kPngFormatName);
    std::vector<TClipboard::Item> items;
    if (pngFormat != 0) {
        items.push_back({pngFormat, png});
    }
    items.push_back({sys::kDibV5Format, dibV5});
    items.push_back({sys::kDibFormat, dib});
    const PlacementHold hold;
    PlaceItemsOnClipboard(items);
}

void Run() {
    using namespace nuvo;
    // From the first moment a Ctrl+C or Ctrl+Break ends the run with the
    // status that says the clipboard was left as it was, not by the system's
    // default handling, which differs between Windows and Wine; the
    // placement hold below is what the handler waits for.
    GuardCopy();
    // The copy text never outlives the run, and after a failure it is gone
    // before the report is written.
    AtEndOfRun([](void*) { DiscardCopyText(); });
    AtEndOfRun([](void*) { FreeClipboard(); });
    const HelpRequest request = GetHelpRequest();
    if (request != kNoArguments && request != kNoHelp) {
        ShowHelpScreen(request);  // ends the run with status 0
    }
    if (FindSwitch("H") != 0) {
        HeadOnly = true;
    }
    if (FindSwitch("T") != 0) {
        TailOnly = true;
    }
    // A picture file is kept raw to its end and then checked; anything else,
    // and with /H or /T everything, goes through the line rules as ever.
    std::string read;
    if (!HeadOnly && !TailOnly &&
        ReadInputAsFile(read, kPictureSignatureSize, [](std::string_view start) {
            return PictureFileKindOf(start) != PictureFileKind::kNone;
        })) {
        PictureFileFault fault = PictureFileFault::kNone;
        const std::optional<Picture> picture = DecodePictureFile(read, &fault);
        if (fault != PictureFileFault::kNotWhole) {
            PlacePictureFile(read, picture);
            EndRun(0);
        }
    }
    if (read.empty()) {
        CaptureInput();
    } else {
        CaptureInputAfter(read);
        std::string().swap(read);
    }
    {
        const PlacementHold hold;
        PlaceOnClipboard(CopyText);
    }
    EndRun(0);
}

}  // namespace

int main() { nuvo::RunProgram(Run); }
