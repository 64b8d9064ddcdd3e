#include <windows.h>

#include "transfer/capture_win32.h"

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

// Opens standard input at the first read.
ReadResult ReadStandardInput(char* buffer, std::size_t capacity) {
    static const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    static const bool console = input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_CHAR;
    if (input == INVALID_HANDLE_VALUE) {
        return {0, kCannotOpenForReading};
    }
    if (console && capacity > kConsoleReadSize) {
        capacity = kConsoleReadSize;
    }
    DWORD got = 0;
    if (!ReadFile(input, buffer, static_cast<DWORD>(capacity), &got, nullptr)) {
        return {0, GetLastError()};
    }
    return {got, 0};
}

}  // namespace

void CaptureInput() {
    InputReader reader(ReadStandardInput);
    CaptureInput(reader, HeadOnly, TailOnly, CopyText);
}

}  // namespace nuvo
