// Standard input read line by line: LF or CR LF ends a line, a lone CR is
// dropped, Ctrl+Z ends the input for good. The results never depend on how
// the source splits the input into reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/failure.h"
#include "capture/line_scan.h"
#include "text/text_pieces.h"

namespace nuvo {

// One read of the source: count bytes were placed in the buffer, or error is
// the system's error code. Count 0 with no error is the end of the input.
struct ReadResult {
    std::size_t count;
    std::uint32_t error;
};

// A console read takes its buffer from a 64 KiB heap shared by the process on
// older Windows and fails when that is short; reads from a console or another
// character device ask for at most this much at a time, which is still more
// than one typed line. Files and pipes are read a whole buffer at a time.
inline constexpr std::size_t kConsoleReadSize = 4096;
std::size_t ReadRequestSize(std::size_t capacity, bool characterDevice);

class InputReader {
public:
    using Source = std::function<ReadResult(char* buffer, std::size_t capacity)>;
    // Asked after a read that gave no bytes or was aborted: whether a Ctrl+C or
    // Ctrl+Break cut it short, which cancels the run; it may wait a little for
    // the answer.
    using CancelProbe = std::function<bool()>;

    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;
    static constexpr std::uint32_t kBrokenPipe = 109;  // the writer closed its end: end of input
    static constexpr std::uint32_t kOperationAborted = 995;

    // The source is first called by the first operation, which is when a
    // Windows source opens its handle. Without a probe, no read cancels.
    explicit InputReader(Source source, std::size_t bufferSize = kDefaultBufferSize,
                         CancelProbe cancelled = nullptr);

    // Hands the rest of the current line to sink(std::string_view), in one or
    // more pieces, and stops before its LF. A failed read stops it and is
    // kept as the reader's error for the check that follows.
    template <typename Sink>
    void ReadLine(Sink&& sink) {
        for (;;) {
            if (pos_ == end_ && !Fill()) {
                return;
            }
            const char* stop = FindLineByte(pos_, end_);
            if (stop != pos_) {
                sink(std::string_view(pos_, static_cast<std::size_t>(stop - pos_)));
            }
            if (stop == end_) {
                pos_ = end_;
                continue;
            }
            if (*stop == '\n') {
                pos_ = stop;
                return;
            }
            if (*stop == '\x1A') {
                Finish();
                return;
            }
            // A CR is never part of a line. Before an LF it belongs to the line
            // end; anywhere else it is dropped. At the end of a read the next
            // byte is not known yet, but dropping the CR is right either way:
            // an LF that follows still ends the line.
            pos_ = stop + 1;
            if (pos_ != end_ && *pos_ == '\n') {
                return;
            }
        }
    }

    // Every line to the end of the input, each followed by CR LF, appended
    // to text: the same as reading line after line, skipping each line end,
    // until at the end, but a buffer at a time, since whole mode keeps every
    // byte. The check for a failed read is left to the caller.
    void ReadAllLines(TextPieces& text);

    // Consumes the LF that stopped ReadLine; nothing at the end of the input.
    void SkipLineEnd() {
        if (pos_ != end_ && *pos_ == '\n') {
            ++pos_;
        }
    }

    // Whether the input has ended; may wait for the next byte, which stays unread.
    bool AtEnd() {
        if (pos_ == end_ && !Fill()) {
            return true;
        }
        if (*pos_ == '\x1A') {
            Finish();
            return true;
        }
        return false;
    }

    // The failed read's error number, or 0; the check that follows a read
    // raises it as the input/output failure and clears it.
    std::uint32_t Error() const { return error_; }
    void CheckError() {
        const std::uint32_t error = error_;
        error_ = 0;
        CheckInOut(error);
    }

private:
    // Room past the end of the buffer and of a text's free bytes for the fixed
    // 16-byte moves of short lines, which may read and write beyond a line.
    static constexpr std::size_t kSlack = 32;

    // Reads the next piece of input; false once the input has ended or a read
    // failed. A read that the probe says was cancelled raises the cancel.
    bool Fill();
    // A Ctrl+Z ends the input for good: what follows it is never read.
    void Finish() {
        finished_ = true;
        pos_ = end_;
    }

    Source source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    bool finished_ = false;  // ended, or a read failed: the source is never called again
    std::uint32_t error_ = 0;
    CancelProbe cancelled_;
};

}  // namespace nuvo
