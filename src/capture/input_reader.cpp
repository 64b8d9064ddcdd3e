#include "capture/input_reader.h"

#include <utility>

#include "base/failure.h"

namespace nuvo {

std::size_t ReadRequestSize(std::size_t capacity, bool characterDevice) {
    return characterDevice && capacity > kConsoleReadSize ? kConsoleReadSize : capacity;
}

InputReader::InputReader(Source source, std::size_t bufferSize, CancelProbe cancelled)
    : source_(std::move(source)),
      buffer_(new char[bufferSize + kSlack]()),
      capacity_(bufferSize),
      cancelled_(std::move(cancelled)) {}

bool InputReader::Fill() {
    if (finished_) {
        return false;
    }
    const ReadResult result = source_(buffer_.get(), capacity_);
    if (result.error != 0 || result.count == 0) {
        finished_ = true;
        if ((result.error == 0 || result.error == kOperationAborted) && cancelled_ &&
            cancelled_()) {
            RaiseCancel();
        }
        if (result.error != 0 && result.error != kBrokenPipe) {
            error_ = result.error;
        }
        return false;
    }
    pos_ = buffer_.get();
    end_ = pos_ + result.count;
    return true;
}

void InputReader::ReadAllLines(TextPieces& text) {
    // Every byte becomes at most two (LF becomes CR LF), and the copy may write
    // kSlack bytes past what it keeps. Each step copies as much of the buffer
    // as the text's current piece has room for, but asks for room for only
    // kLeastCopy bytes, so that a piece the text moves on from is left short
    // by less than kRoomAsked.
    constexpr std::size_t kLeastCopy = 64;
    constexpr std::size_t kRoomAsked = 2 * kLeastCopy + kSlack;
    static_assert(kRoomAsked <= TextPieces::kFirstPieceSize);
    // Whether a line has begun that no LF has ended yet. There is always a
    // first line, even in empty input; after an LF, any byte but a Ctrl+Z
    // begins the next one, a CR that is then dropped included.
    bool lineOpen = true;
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            break;
        }
        char* out = text.Reserve(kRoomAsked);
        const std::size_t fits = (text.Room() - kSlack) / 2;
        const char* from = pos_;
        const char* const end = static_cast<std::size_t>(end_ - from) <= fits ? end_ : from + fits;
        // Up to each CR, which is dropped, until end or a Ctrl+Z. Where lines
        // end in CR LF this runs once a line, so the positions stay in locals
        // until the step ends: going round the outer loop for each CR, through
        // the text's and the reader's members, costs some 13% more
        // instructions on such input.
        for (;;) {
            const ExpandResult copied = CopyExpandingLineEnds(from, end, out);
            if (copied.stop != from) {
                lineOpen = copied.stop[-1] != '\n';
            }
            out = copied.out;
            from = copied.stop;
            if (from == end || *from != '\r') {
                break;
            }
            lineOpen = true;
            ++from;
        }
        text.Advance(out);
        pos_ = from;
        if (from != end) {
            Finish();  // a Ctrl+Z
            break;
        }
    }
    if (lineOpen) {
        text.Append("\r\n");
    }
}

}  // namespace nuvo
