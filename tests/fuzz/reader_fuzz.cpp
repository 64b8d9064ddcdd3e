// The line reader and capture in all three modes against a plain model of the
// line rules, with the input cut into reads at fuzzer-chosen points.
//
// Input: byte 0 picks the reader's buffer size (1 to 64), byte 1 the number
// of cuts (0 to 7), the next bytes the length of each cut piece; the rest is
// the input, of which what the cuts leave is the last read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/failure.h"
#include "capture/capture.h"
#include "capture/input_reader.h"

namespace {

struct ModelResult {
    std::string whole, head, tail;
};

// The rules stated plainly: the input stops at its first Ctrl+Z; LF splits it
// into lines, a final LF ending the last one; every CR disappears.
ModelResult Model(std::string input) {
    input = input.substr(0, input.find('\x1A'));
    std::vector<std::string> lines(1);
    for (char byte : input) {
        if (byte == '\n') {
            lines.emplace_back();
        } else if (byte != '\r') {
            lines.back() += byte;
        }
    }
    if (!input.empty() && input.back() == '\n') {
        lines.pop_back();
    }
    ModelResult result{"", lines.front(), lines.back()};
    for (const std::string& line : lines) {
        result.whole += line + "\r\n";
    }
    return result;
}

std::string Capture(const std::vector<std::string>& pieces, std::size_t bufferSize, bool head,
                    bool tail, std::uint32_t endError) {
    std::size_t next = 0;
    std::size_t offset = 0;
    nuvo::InputReader reader(
        [&](char* buffer, std::size_t capacity) -> nuvo::ReadResult {
            while (next < pieces.size() && offset == pieces[next].size()) {
                ++next;
                offset = 0;
            }
            if (next == pieces.size()) {
                return {0, endError};
            }
            const std::size_t n = std::min(capacity, pieces[next].size() - offset);
            std::memcpy(buffer, pieces[next].data() + offset, n);
            offset += n;
            return {n, 0};
        },
        bufferSize);
    nuvo::TextPieces text;
    nuvo::CaptureInput(reader, head, tail, text);
    return text.Joined();
}

void Expect(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t bufferSize = data[0] % 64 + 1;
    std::size_t cuts = data[1] % 8;
    std::size_t at = 2;
    std::vector<std::size_t> lengths;
    while (cuts-- > 0 && at < size) {
        lengths.push_back(data[at++]);
    }
    const std::string input(reinterpret_cast<const char*>(data) + at, size - at);
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t length : lengths) {
        const std::size_t n = std::min(length, input.size() - from);
        pieces.push_back(input.substr(from, n));
        from += n;
    }
    pieces.push_back(input.substr(from));

    const ModelResult expected = Model(input);
    for (std::uint32_t endError : {0u, nuvo::InputReader::kBrokenPipe}) {
        Expect(Capture(pieces, bufferSize, false, false, endError) == expected.whole);
        Expect(Capture(pieces, bufferSize, true, false, endError) == expected.head);
        Expect(Capture(pieces, bufferSize, true, true, endError) == expected.head);
        Expect(Capture(pieces, bufferSize, false, true, endError) == expected.tail);
    }
    return 0;
}
