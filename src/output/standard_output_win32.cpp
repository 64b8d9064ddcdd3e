#include <windows.h>

#include <cstring>

#include "output/console_win32.h"
#include "base/wide_text.h"
#include "output/standard_output_win32.h"

namespace nuvo {

namespace {

HANDLE Output = nullptr;
bool ToConsole = false;

// The help screen's texts are Shift_JIS. A buffer handed over when full can
// end with the first byte of a double-byte character: that byte waits for the
// next hand-over, so that the character is decoded whole.
constexpr unsigned kScreenCodePage = 932;
char Waiting = 0;
bool IsWaiting = false;

OutputKind OpenStandardOutput() {
    Output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (Output == nullptr || Output == INVALID_HANDLE_VALUE) {
        return OutputKind::Missing;
    }
    if (GetFileType(Output) == FILE_TYPE_UNKNOWN) {
        return OutputKind::Missing;
    }
    ToConsole = IsConsole(Output);
    return ToConsole ? OutputKind::Console : OutputKind::FileOrPipe;
}

std::uint32_t WriteBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(Output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            return GetLastError();
        }
        // A device that takes nothing and names no error would otherwise
        // hold the loop for ever.
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

// Decoded from Shift_JIS and written as UTF-16, so that the screen reads the
// same under any console code page; where the system cannot decode it, the
// bytes go out as they are.
std::uint32_t WriteToConsole(std::string_view bytes) {
    static const LeadBytes lead = ShiftJisLeadBytes();
    char piece[1024];
    while (!bytes.empty()) {
        std::size_t size = 0;
        if (IsWaiting) {
            piece[size++] = Waiting;
            IsWaiting = false;
        }
        const std::size_t room = sizeof piece - size;
        const std::size_t n = bytes.size() < room ? bytes.size() : room;
        std::memcpy(piece + size, bytes.data(), n);
        size += n;
        bytes.remove_prefix(n);
        std::string_view whole(piece, WholeCharacterLength(std::string_view(piece, size), lead));
        if (whole.size() < size) {
            Waiting = piece[size - 1];
            IsWaiting = true;
        }
        std::uint32_t error = WriteConsoleBytes(Output, whole, kScreenCodePage);
        if (error == kNotDecoded) {
            error = WriteBytes(whole);
        }
        if (error != 0) {
            return error;
        }
    }
    return 0;
}

std::uint32_t WriteStandardOutput(std::string_view bytes) {
    return ToConsole ? WriteToConsole(bytes) : WriteBytes(bytes);
}

}  // namespace

OutputBuffer& StandardOutput() {
    static OutputBuffer output(OpenStandardOutput, WriteStandardOutput,
                               [](std::u16string_view units) {
                                   return WriteConsoleText(Output, units);
                               });
    return output;
}

void HandOverOutput() { StandardOutput().HandOver(); }

bool StandardOutputIsConsole() { return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

std::uint32_t WriteStandardOutputText(std::u16string_view text) {
    return WriteConsoleText(GetStdHandle(STD_OUTPUT_HANDLE), text);
}

}  // namespace nuvo
