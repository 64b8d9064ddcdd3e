#include <windows.h>

#include "transfer/capture.h"

namespace nuvo {

namespace {

constexpr std::uint32_t kCannotOpenForReading = 104;

// Opens standard input at the first read.
ReadResult ReadStandardInput(char* buffer, std::size_t capacity) {
    static const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE) {
        return {0, kCannotOpenForReading};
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
