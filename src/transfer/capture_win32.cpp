#include <windows.h>

#include "base/failure.h"
#include "transfer/capture_win32.h"
#include "transfer/console_cancel_win32.h"

namespace nuvo {

bool HeadOnly = false;
bool TailOnly = false;
TextPieces CopyText;

namespace {

constexpr std::uint32_t kCannotOpenForReading = 104;

// A console read takes its buffer from a 64 KiB heap shared by the process on
// older Windows and fails when that is short; reads from the console ask for
// this much at a time, which is still more than one typed line.
constexpr std::size_t kConsoleReadSize = 4096;

// A Ctrl+C or Ctrl+Break cuts a pending console read short: it returns no
// bytes, as the end of the input (Ctrl+Z) does, or fails as aborted. The
// handler that records the key runs on a thread of its own that the system
// starts, so the read's result can come first; a read that gave nothing waits
// this long for the record before it counts as the end. The wait falls on
// every Ctrl+Z that ends typed input, so it stays short enough to go unnoticed
// there, and long for a thread start, even on a busy machine.
constexpr unsigned kCancelWait = 250;

struct StandardInput {
    HANDLE handle;
    bool character;  // a console or another character device
};

StandardInput OpenStandardInput() {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    const bool character = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR;
    // On a console, Ctrl+C and Ctrl+Break cancel the run; elsewhere nothing
    // is watched, and no cancel is ever recorded.
    DWORD mode = 0;
    if (character && GetConsoleMode(handle, &mode)) {
        WatchConsoleCancel();
    }
    return {handle, character};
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
    if (input.character && capacity > kConsoleReadSize) {
        capacity = kConsoleReadSize;
    }
    // A Ctrl+C that came while no read was pending aborts none; the next read
    // would wait for more typing, so it counts as aborted before it began.
    if (ConsoleCancelRecorded()) {
        return {0, InputReader::kOperationAborted};
    }
    DWORD got = 0;
    if (!ReadFile(input.handle, buffer, static_cast<DWORD>(capacity), &got, nullptr)) {
        return {0, GetLastError()};
    }
    return {got, 0};
}

bool ConsoleReadCancelled() { return ConsoleCancelRecorded(kCancelWait); }

}  // namespace

void CaptureInput() {
    InputReader reader(ReadStandardInput, InputReader::kDefaultBufferSize, ConsoleReadCancelled);
    CaptureInput(reader, HeadOnly, TailOnly, CopyText);
    // A Ctrl+C after the last read, before anything has touched the clipboard.
    if (ConsoleCancelRecorded()) {
        RaiseCancel();
    }
}

unsigned CopyEndStatus() { return ConsoleCancelRecorded() ? kControlCExit : 0; }

}  // namespace nuvo
