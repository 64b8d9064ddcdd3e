#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "output/console_win32.h"
#include "base/failure.h"
#include "capture/capture_win32.h"
#include "capture/copy_guard_win32.h"

namespace nuvo {

bool HeadOnly = false;
bool TailOnly = false;
TextPieces CopyText;

namespace {

constexpr std::uint32_t kCannotOpenForReading = 104;

// A Ctrl+C or Ctrl+Break cuts a pending console read short: it returns no
// bytes, as the end of the input (Ctrl+Z) does, or fails as aborted. The
// handler that ends the run for the key runs on a thread of its own that the
// system starts, so the read's result can come first; a read that gave nothing
// waits this long for the handler before it counts as the end. The wait falls
// on every Ctrl+Z that ends typed input, so it stays short enough to go unnoticed
// there, and long for a thread start, even on a busy machine.
constexpr unsigned kCancelWait = 250;

struct StandardInput {
    HANDLE handle;
    bool character;  // a console or another character device
    bool console;    // only a console read is cut short by a Ctrl+C
};

StandardInput OpenStandardInput() {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    const bool character = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR;
    return {handle, character, character && IsConsole(handle)};
}

// Opens standard input at the first read.
const StandardInput& Input() {
    static const StandardInput input = OpenStandardInput();
    return input;
}

ReadResult ReadStandardInput(char* buffer, std::size_t capacity) {
    const StandardInput& input = Input();
    if (input.handle == INVALID_HANDLE_VALUE) {
        return {0, kCannotOpenForReading};
    }
    DWORD got = 0;
    if (!ReadFile(input.handle, buffer,
                  static_cast<DWORD>(ReadRequestSize(capacity, input.character)), &got, nullptr)) {
        return {0, GetLastError()};
    }
    return {got, 0};
}

// The end of a file or a pipe is the end at once; a Ctrl+C there ends the run
// from the handler without any read's help.
bool ConsoleReadCancelled() { return Input().console && CancelCame(kCancelWait); }

}  // namespace

void CaptureInput() {
    InputReader reader(ReadStandardInput, InputReader::kDefaultBufferSize, ConsoleReadCancelled);
    CaptureInput(reader, HeadOnly, TailOnly, CopyText);
}

namespace {

// Reads into bytes until it holds up to bytes.size() + wanted (the end of
// the input sooner); false at the end. A failed read is the input/output
// failure, a closed pipe the end, as for the line rules.
bool ReadMore(std::string& bytes, std::size_t wanted) {
    const std::size_t from = bytes.size();
    try {
        bytes.resize(from + wanted);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    const ReadResult read = ReadStandardInput(bytes.data() + from, wanted);
    if (read.error != 0 && read.error != InputReader::kBrokenPipe) {
        RaiseInOutError(read.error, NUVO_HERE);
    }
    bytes.resize(from + (read.error != 0 ? 0 : read.count));
    return read.error == 0 && read.count != 0;
}

}  // namespace

bool ReadInputAsFile(std::string& bytes, std::size_t peek,
                     const std::function<bool(std::string_view start)>& startsAsFile) {
    bytes.clear();
    if (Input().character) {
        return false;
    }
    while (bytes.size() < peek && ReadMore(bytes, peek - bytes.size())) {
    }
    if (!startsAsFile(bytes)) {
        return false;
    }
    while (ReadMore(bytes, InputReader::kDefaultBufferSize)) {
    }
    return true;
}

void CaptureInputAfter(std::string_view bytes) {
    std::size_t served = 0;
    const auto source = [bytes, &served](char* buffer, std::size_t capacity) -> ReadResult {
        if (served < bytes.size()) {
            const std::size_t n = std::min(capacity, bytes.size() - served);
            std::memcpy(buffer, bytes.data() + served, n);
            served += n;
            return {n, 0};
        }
        return ReadStandardInput(buffer, capacity);
    };
    InputReader reader(source, InputReader::kDefaultBufferSize, ConsoleReadCancelled);
    CaptureInput(reader, HeadOnly, TailOnly, CopyText);
}

void DiscardCopyText() { CopyText.Discard(); }

}  // namespace nuvo
