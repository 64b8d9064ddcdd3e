// What every program's usage screen is written with: a writer that checks
// after every line end and extra flush, and the lines all screens share.
#pragma once

#include <cstddef>
#include <string_view>

#include "command/screen_texts.h"
#include "output/standard_output.h"

namespace nuvo {

// How the line that names a renamed program file starts; the name follows.
inline constexpr std::string_view kNameNoticeStart = " ( \"";

class ScreenWriter {
public:
    explicit ScreenWriter(OutputBuffer& out) : out_(out) {}

    ScreenWriter& operator<<(std::string_view bytes) {
        out_.Write(bytes);
        return *this;
    }
    void EndLine() {
        out_.Write("\r\n");
        out_.Flush();
        out_.CheckError();
    }
    void ExtraFlush() {
        out_.Flush();
        out_.CheckError();
    }
    void Line(std::string_view text) {
        *this << text;
        EndLine();
    }
    // bytes, or on a console units, the same text in UTF-16 (OutputBuffer::WriteText).
    void Text(std::string_view bytes, std::u16string_view units) { out_.WriteText(bytes, units); }

private:
    OutputBuffer& out_;
};

// A name from the program's path as a screen shows it: the ANSI bytes, and
// the same in UTF-16 for a console, where a name with characters the code
// page lacks still shows them (no units: the bytes everywhere).
struct ScreenName {
    std::string_view bytes;
    std::u16string_view units;
};

// The lines every usage screen opens with: its title, and the usage line
// after the program's base name.
inline void WriteScreenHead(ScreenWriter& screen, std::string_view title, ScreenName progName,
                            std::string_view usage) {
    screen.Line({});
    screen.Line(title);
    screen.Line({});
    screen.Text(progName.bytes, progName.units);
    screen.Line(usage);
    screen.Line({});
}

// The lines every usage screen ends with: the product line with the version,
// the name notice when there is one, and the copyright line. The flushes
// inside the two lines are where a console has always seen them.
// fileName is the name that the notice quotes after its start.
inline void WriteScreenFoot(ScreenWriter& screen, std::string_view productLine,
                            std::string_view notice, ScreenName fileName) {
    screen.Line({});
    screen << productLine;
    screen.ExtraFlush();
    screen.Line(screen::kVersionPiece);
    const std::size_t nameEnd = kNameNoticeStart.size() + fileName.bytes.size();
    if (!notice.empty() && notice.starts_with(kNameNoticeStart) &&
        notice.substr(kNameNoticeStart.size()).starts_with(fileName.bytes)) {
        screen << kNameNoticeStart;
        screen.Text(fileName.bytes, fileName.units);
        screen.Line(notice.substr(nameEnd));
    } else if (!notice.empty()) {
        screen.Line(notice);
    }
    screen << screen::kCopyrightStart;
    screen.ExtraFlush();
    screen.Line(screen::kCopyrightEnd);
}

}  // namespace nuvo
