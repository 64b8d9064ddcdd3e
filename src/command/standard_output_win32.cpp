/*
 * Connects the shared OutputBuffer to the process's standard output handle. The buffer is given
 * two callbacks: one finds the handle and tells what kind of output it is, the other writes bytes
 * and returns 0 or a system error code. They share Output, so opening must come before writing.
 */
#include <windows.h>

#include "command/standard_output_win32.h"

namespace nuvo {

namespace {

HANDLE Output = nullptr;

OutputKind OpenStandardOutput() {
    Output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (Output == nullptr || Output == INVALID_HANDLE_VALUE) {
        return OutputKind::Missing;
    }
    switch (GetFileType(Output)) {
        case FILE_TYPE_UNKNOWN: return OutputKind::Missing;
        case FILE_TYPE_CHAR: return OutputKind::Console;
        default: return OutputKind::FileOrPipe;
    }
}

std::uint32_t WriteStandardOutput(std::string_view bytes) {
    // WriteFile may take fewer bytes than offered, so the rest is offered again until none is
    // left.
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

}  // namespace

OutputBuffer& StandardOutput() {
    static OutputBuffer output(OpenStandardOutput, WriteStandardOutput);
    return output;
}

void HandOverOutput() { StandardOutput().HandOver(); }

}  // namespace nuvo
