#include "output/sink_win32.h"

#include <algorithm>

#include "base/code_page_win32.h"
#include "base/failure.h"
#include "base/wide_text.h"
#include "output/console_win32.h"
#include "output/standard_output_win32.h"

namespace nuvo {

namespace {

// What is gathered before it is handed over, and the pieces that are
// converted at once: never the room of a whole large text.
constexpr std::size_t kGathered = 64 * 1024;
constexpr std::size_t kConvertedUnits = 32 * 1024;

std::u16string_view AsUnits(std::string_view bytes) {
    return {reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2};
}

void CheckWritten(std::uint32_t error) {
    if (ReaderHasGone(error)) {
        RaiseReaderGone();
    }
    CheckInOut(error);
}

}  // namespace

Sink::Sink(OutputForm form, bool lfOnly) : form_(form), lfOnly_(lfOnly) {
    StandardOutput().EndQuietlyWhenReaderGone();
}

OutputBuffer& Sink::Screen() { return StandardOutput(); }

void Sink::HandOverBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), OutputBuffer::kLargestPiece);
        StandardOutput().WriteThrough(bytes.substr(0, n));
        CheckWritten(StandardOutput().TakeError());
        bytes.remove_prefix(n);
        if (progress_ != nullptr) {
            progress_();
        }
    }
}

void Sink::HandOverUnits(std::u16string_view text) {
    while (!text.empty()) {
        const std::size_t n = WidePieceLength(text, OutputBuffer::kLargestPiece / 2);
        CheckWritten(WriteStandardOutputText(text.substr(0, n)));
        text.remove_prefix(n);
        if (progress_ != nullptr) {
            progress_();
        }
    }
}

void Sink::FlushGathered() {
    if (!bytes_.empty()) {
        // Cleared first: a refusal ends the run, and nothing is offered twice.
        const std::string bytes = std::move(bytes_);
        bytes_.clear();
        HandOverBytes(bytes);
    }
    if (!units_.empty()) {
        const std::u16string units = std::move(units_);
        units_.clear();
        HandOverUnits(units);
    }
}

void Sink::Bytes(std::string_view bytes) {
    if (!lfOnly_ && bytes.size() >= kGathered) {
        FlushGathered();
        HandOverBytes(bytes);
        return;
    }
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kGathered);
        if (lfOnly_) {
            byteEnds_.Append(bytes_, bytes.substr(0, n));
        } else {
            bytes_.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
        if (bytes_.size() >= kGathered) {
            FlushGathered();
        }
    }
}

void Sink::Units(std::u16string_view text) {
    if (!lfOnly_ && text.size() >= kGathered / 2) {
        FlushGathered();
        HandOverUnits(text);
        return;
    }
    while (!text.empty()) {
        const std::size_t n = WidePieceLength(text, kGathered / 2);
        if (lfOnly_) {
            unitEnds_.Append(units_, text.substr(0, n));
        } else {
            units_.append(text.substr(0, n));
        }
        text.remove_prefix(n);
        if (units_.size() >= kGathered / 2) {
            FlushGathered();
        }
    }
}

void Sink::Ansi(std::string_view bytes) {
    if (form_ == OutputForm::kAnsi) {
        Bytes(bytes);
    } else {
        Wide(std::u16string_view(WideFromAnsi(bytes)));
    }
}

void Sink::Wide(std::string_view units) { Wide(AsUnits(units)); }

void Sink::Wide(std::u16string_view text) {
    if (form_ == OutputForm::kConsole) {
        Units(text);
        return;
    }
    // Converted a piece at a time, so that no form of the text needs the
    // room of the whole.
    std::string piece;
    while (!text.empty()) {
        const std::size_t n = WidePieceLength(text, kConvertedUnits);
        if (form_ == OutputForm::kUtf8) {
            piece.clear();
            AppendUtf8(piece, text.substr(0, n));
        } else {
            piece = AnsiFromWide(text.substr(0, n));
        }
        Bytes(piece);
        text.remove_prefix(n);
    }
}

void Sink::Ascii(std::string_view text) {
    if (form_ != OutputForm::kConsole) {
        Bytes(text);
        return;
    }
    std::u16string units(text.begin(), text.end());
    Units(units);
}

void Sink::EndText() {
    byteEnds_.Finish(bytes_);
    unitEnds_.Finish(units_);
    FlushGathered();
}

void Sink::Finish() {
    EndText();
    StandardOutput().HandOver();
    StandardOutput().CheckError();
}

}  // namespace nuvo
