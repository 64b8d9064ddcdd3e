// A stand-in for standard output that records what each hand-over got and
// can be told to be missing or to refuse one hand-over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "output/standard_output.h"

namespace nuvo::recording {

struct OutputDevice {
    OutputKind kind = OutputKind::FileOrPipe;
    std::size_t refuseAt = 0;   // 1-based hand-over to refuse; 0 refuses none
    std::uint32_t error = 233;  // the error number of the refused one

    int opened = 0;
    int writes = 0;
    std::vector<std::string> accepted;  // each hand-over that was taken

    OutputBuffer::Opener Opener() {
        return [this] {
            ++opened;
            return kind;
        };
    }
    OutputBuffer::Writer Writer() {
        return [this](std::string_view bytes) -> std::uint32_t {
            if (static_cast<std::size_t>(++writes) == refuseAt) {
                return error;
            }
            accepted.emplace_back(bytes);
            return 0;
        };
    }
    // UTF-16 text written as such is recorded as "<units:" its UTF-8 ">".
    OutputBuffer::UnitWriter UnitWriter() {
        return [this](std::u16string_view units) -> std::uint32_t {
            if (static_cast<std::size_t>(++writes) == refuseAt) {
                return error;
            }
            std::string piece = "<units:";
            AppendUtf8(piece, units);
            accepted.push_back(piece + ">");
            return 0;
        };
    }
    std::string Bytes() const {
        std::string all;
        for (const std::string& piece : accepted) {
            all += piece;
        }
        return all;
    }
};

}  // namespace nuvo::recording
