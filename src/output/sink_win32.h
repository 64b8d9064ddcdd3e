// nuvop's one writer: every byte it writes to standard output (texts in
// their three forms, file lists, the list of formats, the watch's records,
// its usage screen) goes through one Sink.
#pragma once

#include <string>
#include <string_view>

#include "output/line_ends.h"
#include "output/standard_output.h"

namespace nuvo {

// How text reaches standard output: bytes of the ANSI code page, UTF-8, or
// UTF-16 on a console, where every character shows whatever its code page.
enum class OutputForm {
    kAnsi,
    kUtf8,
    kConsole,
};

// Writes text in one form, with every CR LF made LF when lfOnly (a CR at the
// end of a piece is held back until the next piece shows what follows it).
// Small writes are gathered and handed over together, at the end of a text
// at the latest; large ones go out as they lie, a piece of at most
// OutputBuffer::kLargestPiece bytes at a time. Every refused write is
// checked at once: a reader that has gone ends the run quietly (the reader
// gone end), any other refusal is the input/output failure.
class Sink {
public:
    Sink(OutputForm form, bool lfOnly);
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    OutputForm Form() const { return form_; }
    // Called after each piece handed over.
    void OnProgress(void (*progress)()) { progress_ = progress; }

    // Text in the ANSI code page; converted for the UTF-8 and console forms.
    void Ansi(std::string_view bytes);
    // Text of UTF-16LE units (bytes in whole pairs).
    void Wide(std::string_view units);
    void Wide(std::u16string_view text);
    // Text of ASCII characters and zeros, the same in every form (a record's
    // end, a line end).
    void Ascii(std::string_view text);
    // The end of one text: a CR held back had no LF after it, and what is
    // gathered is handed over.
    void EndText();
    // UTF-8 text (HTML): its bytes as they are in a file or a pipe, whatever
    // the form; decoded on a console.
    void Utf8(std::string_view bytes);
    // Bytes of a code page's text (RTF) as they are in a file or a pipe,
    // whatever the form; on a console, shown through the ANSI code page.
    void Unconverted(std::string_view bytes);
    // Bytes of a file (a picture) as they are, in every form: no line ends
    // changed, no code page.
    void Binary(std::string_view bytes);

    // The buffer the usage screen is written through, its checks those of
    // the sink.
    OutputBuffer& Screen();
    // Hands over everything still gathered or buffered, checked.
    void Finish();

private:
    void Bytes(std::string_view bytes);
    void Units(std::u16string_view text);
    // Gathers text (with its CR LFs made LF when lfOnly) in gathered, which
    // is handed over once it is full; a large text without /L goes out as it
    // lies.
    template <class Char>
    void Gather(std::basic_string_view<Char> text, std::basic_string<Char>& gathered,
                LfLineEnds<Char>& ends);
    void HandOver(std::string_view bytes);
    void HandOver(std::u16string_view text);
    void FlushGathered();

    OutputForm form_;
    bool lfOnly_;
    void (*progress_)() = nullptr;
    std::string bytes_;
    std::u16string units_;
    LfLineEnds<char> byteEnds_;
    LfLineEnds<char16_t> unitEnds_;
};

}  // namespace nuvo
