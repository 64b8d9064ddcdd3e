// What both programs' usage screens are written with: a writer that checks
// after every line end and extra flush.
#pragma once

#include <string_view>

#include "base/failure.h"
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
        CheckIo();
    }
    void ExtraFlush() {
        out_.Flush();
        CheckIo();
    }
    void Line(std::string_view text) {
        *this << text;
        EndLine();
    }

private:
    OutputBuffer& out_;
};

}  // namespace nuvo
