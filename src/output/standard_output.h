// Standard output as the help screen writes it, through a 128-byte buffer,
// and as a large text is written, straight from where it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/failure.h"

namespace nuvo {

enum class OutputKind {
    Missing,     // no valid handle, or one of unknown type
    Console,     // a character device: every flush hands over at once
    FileOrPipe,  // handed over only when the buffer is full, and at the end
};

// Bytes written are kept in a buffer of kSize bytes and reach the device in
// the order written. A refused hand-over, or a missing device, is kept as the
// buffer's error for the check that follows the line; while it is kept,
// further writes and flushes do nothing. Bytes whose hand-over was refused
// are dropped, never offered again.
class OutputBuffer {
public:
    static constexpr std::size_t kSize = 128;
    static constexpr std::uint32_t kCannotOpenForWriting = 105;
    // The largest piece WriteThrough hands over at once, so that no single
    // write of a large text asks the device for more than it takes at once.
    static constexpr std::size_t kLargestPiece = std::size_t{1} << 20;

    // Called once, at the first byte written: opens the device.
    using Opener = std::function<OutputKind()>;
    // Hands all of bytes to the device; 0, or the system's error number.
    using Writer = std::function<std::uint32_t(std::string_view bytes)>;
    // The same for UTF-16 text, on a console that shows every character.
    using UnitWriter = std::function<std::uint32_t(std::u16string_view units)>;

    OutputBuffer(Opener open, Writer write, UnitWriter writeUnits = {})
        : open_(std::move(open)), write_(std::move(write)), writeUnits_(std::move(writeUnits)) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Write(std::string_view bytes);
    // Writes one text that is bytes in the ANSI code page and units in
    // UTF-16: on a console with a unit writer the units, after what is
    // buffered, since the bytes may have lost characters the code page lacks;
    // elsewhere, or with no units, the bytes as Write does.
    void WriteText(std::string_view bytes, std::u16string_view units);
    // Hands the buffer over on a console; does nothing on a file or a pipe.
    void Flush();
    // Hands over every byte still buffered, whatever the device.
    void HandOver();
    // Hands over what the buffer holds, then bytes themselves, unbuffered and
    // uncopied, in pieces of at most kLargestPiece bytes. No bytes: nothing
    // happens, the device is not even opened. A missing device or a refused
    // piece is kept as for Write, and the rest of bytes is dropped.
    void WriteThrough(std::string_view bytes);

    // The kept error: 0, or the system's error number of the refusal.
    std::uint32_t Error() const { return error_; }
    // Gives the kept error and clears it, so that writing goes on.
    std::uint32_t TakeError() {
        const std::uint32_t error = error_;
        error_ = 0;
        return error;
    }
    // Raises the input/output failure for the kept error, if there is one;
    // once EndQuietlyWhenReaderGone has been called, the end of a run whose
    // reader has gone instead.
    void CheckError();
    void EndQuietlyWhenReaderGone() { readerGoneEnds_ = true; }

private:
    // Opens the device at the first write; gives its kind.
    OutputKind Opened();

    Opener open_;
    Writer write_;
    UnitWriter writeUnits_;
    bool opened_ = false;
    OutputKind kind_ = OutputKind::Missing;
    char bytes_[kSize];
    std::size_t size_ = 0;
    std::uint32_t error_ = 0;
    bool readerGoneEnds_ = false;
};

// Whether a refused write's error number says that the pipe's reader has
// closed it: 232 on Windows; 109, and in places 233, under Wine.
bool ReaderHasGone(std::uint32_t error);

// The check after a write of a program whose reader that has gone wants no
// more: the end of the run for that reader (RaiseReaderGone), the
// input/output failure for any other error, nothing for 0.
void CheckWritten(std::uint32_t error);

}  // namespace nuvo
