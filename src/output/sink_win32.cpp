#include "output/sink_win32.h"

#include <algorithm>

#include "base/code_page_win32.h"
#include "base/decode_win32.h"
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

}  // namespace

Sink::Sink(OutputForm form, bool lfOnly) : form_(form), lfOnly_(lfOnly) {
    StandardOutput().EndQuietlyWhenReaderGone();
}

OutputBuffer& Sink::Screen() { return StandardOutput(); }

void Sink::HandOver(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), OutputBuffer::kLargestPiece);
        StandardOutput().WriteThrough(bytes.substr(0, n));
        StandardOutput().CheckError();
        bytes.remove_prefix(n);
        if (progress_ != nullptr) {
            progress_();
        }
    }
}

void Sink::HandOver(std::u16string_view text) {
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
        HandOver(bytes);
    }
    if (!units_.empty()) {
        const std::u16string units = std::move(units_);
        units_.clear();
        HandOver(units);
    }
}

template <class Char>
void Sink::Gather(std::basic_string_view<Char> text, std::basic_string<Char>& gathered,
                  LfLineEnds<Char>& ends) {
    constexpr std::size_t kLimit = kGathered / sizeof(Char);
    if (!lfOnly_ && text.size() >= kLimit) {
        FlushGathered();
        HandOver(text);
        return;
    }
    while (!text.empty()) {
        // Units are gathered in pieces that end on a whole character, so
        // that a flush never leaves half a surrogate pair for the next.
        std::size_t n = std::min(text.size(), kLimit);
        if constexpr (sizeof(Char) == 2) {
            n = WidePieceLength(text, kLimit);
        }
        if (lfOnly_) {
            ends.Append(gathered, text.substr(0, n));
        } else {
            gathered.append(text.substr(0, n));
        }
        text.remove_prefix(n);
        if (gathered.size() >= kLimit) {
            FlushGathered();
        }
    }
}

void Sink::Bytes(std::string_view bytes) { Gather(bytes, bytes_, byteEnds_); }

void Sink::Units(std::u16string_view text) { Gather(text, units_, unitEnds_); }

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

void Sink::Utf8(std::string_view bytes) {
    if (form_ != OutputForm::kConsole) {
        Bytes(bytes);
        return;
    }
    // Decoded a piece of whole sequences at a time: a malformed one becomes
    // U+FFFD, as the system decodes it.
    std::u16string units;
    while (!bytes.empty()) {
        const std::size_t n = WholeUtf8Length(bytes, kConvertedUnits);
        units.resize(n);
        units.resize(DecodeBytes(kUtf8CodePage, bytes.substr(0, n), units.data()));
        Units(units);
        bytes.remove_prefix(n);
    }
}

void Sink::Unconverted(std::string_view bytes) {
    if (form_ == OutputForm::kConsole) {
        Ansi(bytes);
    } else {
        Bytes(bytes);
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

void Sink::Binary(std::string_view bytes) {
    EndText();
    HandOver(bytes);
}

void Sink::Finish() {
    EndText();
    StandardOutput().HandOver();
    StandardOutput().CheckError();
}

}  // namespace nuvo
