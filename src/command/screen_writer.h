// What both programs' usage screens are written with: the writer that checks
// after every line end, and the version and copyright lines they share.
#pragma once

#include <string_view>

#include "base/failure.h"
#include "command/standard_output.h"

namespace nuvo {

constexpr std::string_view kVersionPiece = "  version 1.1";
// The same notice as the version resource's LegalCopyright.
constexpr std::string_view kCopyrightStart = "Copyright (C) 2026";
constexpr std::string_view kCopyrightEnd = " nuvo developers";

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
