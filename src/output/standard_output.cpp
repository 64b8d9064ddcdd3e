#include "output/standard_output.h"

#include <algorithm>
#include <cstring>

#include "base/failure.h"

namespace nuvo {

OutputKind OutputBuffer::Opened() {
    if (!opened_) {
        opened_ = true;
        kind_ = open_();
    }
    return kind_;
}

void OutputBuffer::Write(std::string_view bytes) {
    if (error_ != 0) {
        return;
    }
    if (Opened() == OutputKind::Missing) {
        error_ = kCannotOpenForWriting;
        return;
    }
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kSize - size_);
        std::memcpy(bytes_ + size_, bytes.data(), n);
        size_ += n;
        bytes.remove_prefix(n);
        if (size_ == kSize) {
            HandOver();
            if (error_ != 0) {
                return;
            }
        }
    }
}

void OutputBuffer::WriteText(std::string_view bytes, std::u16string_view units) {
    if (error_ != 0) {
        return;
    }
    if (Opened() != OutputKind::Console || !writeUnits_ || units.empty()) {
        Write(bytes);
        return;
    }
    HandOver();
    if (error_ == 0) {
        if (const std::uint32_t error = writeUnits_(units); error != 0) {
            error_ = error;
        }
    }
}

void OutputBuffer::Flush() {
    if (error_ == 0 && kind_ == OutputKind::Console) {
        HandOver();
    }
}

void OutputBuffer::HandOver() {
    if (size_ == 0) {
        return;
    }
    const std::size_t size = size_;
    size_ = 0;
    if (const std::uint32_t error = write_(std::string_view(bytes_, size)); error != 0) {
        error_ = error;
    }
}

void OutputBuffer::CheckError() {
    const std::uint32_t error = TakeError();
    if (readerGoneEnds_) {
        CheckWritten(error);
    }
    CheckInOut(error);
}

void CheckWritten(std::uint32_t error) {
    if (ReaderHasGone(error)) {
        RaiseReaderGone();
    }
    CheckInOut(error);
}

bool ReaderHasGone(std::uint32_t error) { return error == 232 || error == 109 || error == 233; }

}  // namespace nuvo
