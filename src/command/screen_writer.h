// What every program's usage screen is written with: a writer that checks
// after every line end and extra flush, and the lines all screens share.
#pragma once

#include <string_view>

#include "command/screen_texts.h"
#include "output/standard_output.h"

namespace nuvo {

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

private:
    OutputBuffer& out_;
};

// The lines every usage screen opens with: its title, and the usage line
// after the program's base name.
inline void WriteScreenHead(ScreenWriter& screen, std::string_view title, std::string_view progName,
                            std::string_view usage) {
    screen.Line({});
    screen.Line(title);
    screen.Line({});
    screen << progName;
    screen.Line(usage);
    screen.Line({});
}

// The lines every usage screen ends with: the product line with the version,
// the name notice when there is one, and the copyright line. The flushes
// inside the two lines are where a console has always seen them.
inline void WriteScreenFoot(ScreenWriter& screen, std::string_view productLine,
                            std::string_view notice) {
    screen.Line({});
    screen << productLine;
    screen.ExtraFlush();
    screen.Line(screen::kVersionPiece);
    if (!notice.empty()) {
        screen.Line(notice);
    }
    screen << screen::kCopyrightStart;
    screen.ExtraFlush();
    screen.Line(screen::kCopyrightEnd);
}

}  // namespace nuvo
