/*
 * Refills the reader's buffer with one source call at a time, and turns an empty or failed read
 * into a lasting end of input, a cancel or a recorded error.
 */
#include "transfer/input_reader.h"

#include <utility>

#include "base/failure.h"

namespace nuvo {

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
        // The probe may wait, so only reads that a cancel could explain ask it.
        if ((result.error == 0 || result.error == kOperationAborted) && cancelled_ && cancelled_()) {
            RaiseCancel();
        }
        if (result.error != 0 && result.error != kBrokenPipe) {
            IoResult = result.error;
        }
        return false;
    }
    pos_ = buffer_.get();
    end_ = pos_ + result.count;
    return true;
}

}  // namespace nuvo
