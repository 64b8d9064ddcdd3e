#include "transfer/input_reader.h"

#include <utility>

#include "nuvo/failure.h"

namespace nuvo {

InputReader::InputReader(Source source, std::size_t bufferSize)
    : source_(std::move(source)), buffer_(new char[bufferSize]), capacity_(bufferSize) {}

bool InputReader::Fill() {
    if (finished_ || lastPiece_) {
        finished_ = true;
        return false;
    }
    const ReadResult result = source_(buffer_.get(), capacity_);
    if (result.error != 0) {
        finished_ = true;
        if (result.error != kBrokenPipe) {
            IoResult = result.error;
        }
        return false;
    }
    if (result.count == 0) {
        finished_ = true;
        return false;
    }
    pos_ = buffer_.get();
    end_ = pos_ + result.count;
    if (const void* ctrlZ = std::memchr(pos_, 0x1A, result.count)) {
        end_ = static_cast<const char*>(ctrlZ);
        lastPiece_ = true;
    }
    cr_ = Find(pos_, '\r');
    // A Ctrl+Z first in the buffer leaves nothing: the input has ended.
    return pos_ != end_ || Fill();
}

}  // namespace nuvo
