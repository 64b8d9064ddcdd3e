// control_sweep.exe: raises Ctrl+C at a pipeline's program at chosen moments
// and tells, run by run, what the clipboard and the exit status became.
//
//   control_sweep.exe --cmdline-hex=HEX --size=BYTES --moment=MOMENT
//                     [--runs=N] [--step-us=US] [--offset-us=US] [--timeout=SECONDS]
//
// Makes a console of its own, on which it is not ended by Ctrl+C. Each run
// fills the clipboard (CF_TEXT "old" and the registered format
// "NuvoTestPrivate"), starts the program (command line HEX, two hex digits a
// byte) on that console with a pipe as its standard input, writes BYTES of
// whole 64-byte lines ending in CR LF into the pipe, and raises the Ctrl+C
// event for the console's programs (GenerateConsoleCtrlEvent, group 0):
//
//   reading   once half of the input is written, while the program reads;
//             the pipe is then kept open, with no more written, until the
//             program has ended, so that the event can only come while it
//             reads (a program that goes on waiting for input times out)
//   started   run k: OFFSET + k * US microseconds after the program is
//             created, before any input; then half of the input is written
//             and the pipe kept open, as for reading: an event that is
//             neither handled nor left to the system leaves the program
//             waiting for more input (a timeout)
//   ended     run k: k * US microseconds after the pipe is closed
//   opened    run k: k * US microseconds after another program's window is
//             seen holding the clipboard open (GetOpenClipboardWindow)
//   placed    once the clipboard has changed and is closed again
//
// Then it waits for the program (at most SECONDS, default 60) and writes one
// line per run on standard output:
//   "run <k> status <exit code as 0x%08X, or timeout> clipboard <kept|placed|empty|other>"
// kept: CF_TEXT "old" and the private format are still there; placed: CF_TEXT
// is exactly the input and a zero byte, and the private format is gone.
// Exit status: 0 every run was made, 2 a bad command line, 4 a Win32 call failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool_common.h"

namespace {

constexpr char kClassName[] = "NuvoTestControlSweep";
constexpr std::size_t kLine = 64;
constexpr DWORD kWriteSize = 64 * 1024;

// The standard handles as given, before the console of its own replaces them.
HANDLE Output = nullptr;
HANDLE Error = nullptr;

void Write(HANDLE to, const std::string& text) {
    DWORD written = 0;
    WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int Failed(const char* call) {
    Write(Error, std::string("control_sweep: ") + call + " failed, error " +
                     std::to_string(GetLastError()) + "\n");
    return 4;
}

int Usage(const std::string& why) {
    Write(Error, "control_sweep: " + why +
                     "\nusage: control_sweep.exe --cmdline-hex=HEX --size=BYTES"
                     " --moment=started|reading|ended|opened|placed [--runs=N] [--step-us=US]"
                     " [--offset-us=US] [--timeout=SECONDS]\n");
    return 2;
}

BOOL WINAPI IgnoreControl(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

std::string MakeInput(std::size_t size) {
    std::string input;
    input.reserve(size);
    char line[kLine + 1];
    for (std::size_t k = 0; input.size() < size; ++k) {
        std::snprintf(line, sizeof line, "%010lu %-51s\r\n", static_cast<unsigned long>(k),
                      "line of the control sweep");
        input.append(line, kLine);
    }
    return input;
}

bool OpenOwn(HWND window) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (OpenClipboard(window)) {
            return true;
        }
        Sleep(25);
    }
    return false;
}

HGLOBAL Block(const void* bytes, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

bool Fill(HWND window, UINT privateFormat) {
    if (!OpenOwn(window)) {
        return false;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_TEXT, Block("old", 4)) != nullptr &&
                        SetClipboardData(privateFormat, Block("\1\2\3", 3)) != nullptr;
    CloseClipboard();
    return placed;
}

std::string Classify(HWND window, UINT privateFormat, const std::string& input) {
    if (!OpenOwn(window)) {
        return "unreadable";
    }
    std::string what = "other";
    const bool kept = IsClipboardFormatAvailable(privateFormat);
    const HANDLE text = GetClipboardData(CF_TEXT);
    if (text == nullptr) {
        what = CountClipboardFormats() == 0 ? "empty" : "other";
    } else {
        const SIZE_T size = GlobalSize(text);
        const char* bytes = static_cast<const char*>(GlobalLock(text));
        if (bytes != nullptr) {
            if (kept && size == 4 && std::memcmp(bytes, "old", 4) == 0) {
                what = "kept";
            } else if (!kept && size == input.size() + 1 &&
                       std::memcmp(bytes, input.data(), input.size()) == 0 &&
                       bytes[input.size()] == '\0') {
                what = "placed";
            }
            GlobalUnlock(text);
        }
    }
    CloseClipboard();
    return what;
}

void SpinMicroseconds(LONGLONG microseconds) {
    LARGE_INTEGER frequency, now, start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    do {
        QueryPerformanceCounter(&now);
    } while ((now.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart < microseconds);
}

// Writes input[from, to) into the pipe; false once the reader has gone.
bool WriteInput(HANDLE pipe, const std::string& input, std::size_t from, std::size_t to) {
    while (from < to) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(to - from < kWriteSize ? to - from : kWriteSize);
        if (!WriteFile(pipe, input.data() + from, chunk, &written, nullptr)) {
            return false;
        }
        from += written;
    }
    return true;
}

// Waits, without giving up the processor, until the clipboard is seen open by
// a window of another program, or the program has ended.
void WaitForOpen(HANDLE process) {
    while (GetOpenClipboardWindow() == nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    }
}

void WaitForPlaced(HANDLE process, DWORD filledSequence) {
    while (
        (GetClipboardSequenceNumber() == filledSequence || GetOpenClipboardWindow() != nullptr) &&
        WaitForSingleObject(process, 1) == WAIT_TIMEOUT) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    Output = GetStdHandle(STD_OUTPUT_HANDLE);
    Error = GetStdHandle(STD_ERROR_HANDLE);
    std::string commandLine, moment;
    std::size_t size = 0;
    unsigned runs = 1, stepUs = 0, offsetUs = 0, timeout = 60;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (tool::TakeValue(argv[i], "--cmdline-hex=", value)) {
            if (!tool::DecodeHex(value, commandLine))
                return Usage("bad hex in --cmdline-hex");
        } else if (tool::TakeValue(argv[i], "--size=", value)) {
            size = std::strtoul(value, nullptr, 10);
        } else if (tool::TakeValue(argv[i], "--moment=", value)) {
            moment = value;
        } else if (tool::TakeValue(argv[i], "--runs=", value)) {
            runs = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else if (tool::TakeValue(argv[i], "--step-us=", value)) {
            stepUs = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else if (tool::TakeValue(argv[i], "--offset-us=", value)) {
            offsetUs = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else if (tool::TakeValue(argv[i], "--timeout=", value)) {
            timeout = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else {
            return Usage(std::string("unknown argument ") + argv[i]);
        }
    }
    if (commandLine.empty() || size == 0 || size % kLine != 0 ||
        (moment != "started" && moment != "reading" && moment != "ended" && moment != "opened" &&
         moment != "placed")) {
        return Usage("--cmdline-hex, --size (whole lines of 64 bytes) and --moment are needed");
    }

    FreeConsole();
    if (!AllocConsole()) {
        return Failed("AllocConsole");
    }
    SetConsoleCtrlHandler(IgnoreControl, TRUE);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);
    const UINT privateFormat = RegisterClipboardFormatA("NuvoTestPrivate");
    if (window == nullptr || privateFormat == 0) {
        return Failed("CreateWindowExA or RegisterClipboardFormatA");
    }
    const std::string input = MakeInput(size);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE childOutput = tool::Inheritable(Output);
    const HANDLE childError = tool::Inheritable(Error);

    for (unsigned run = 0; run < runs; ++run) {
        if (!Fill(window, privateFormat)) {
            return Failed("filling the clipboard");
        }
        const DWORD filled = GetClipboardSequenceNumber();
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
            return Failed("CreatePipe");
        }
        SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
        PROCESS_INFORMATION process = {};
        if (!tool::StartWithHandles(commandLine, readEnd, childOutput, childError, process)) {
            return Failed("CreateProcessA");
        }
        CloseHandle(readEnd);

        const LONGLONG delay = static_cast<LONGLONG>(run) * stepUs;
        if (moment == "started") {
            SpinMicroseconds(offsetUs + delay);
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            WriteInput(writeEnd, input, 0, size / 2);
        } else if (moment == "reading") {
            if (WriteInput(writeEnd, input, 0, size / 2)) {
                GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            }
        } else {
            WriteInput(writeEnd, input, 0, size);
            CloseHandle(writeEnd);
            if (moment == "opened") {
                WaitForOpen(process.hProcess);
            } else if (moment == "placed") {
                WaitForPlaced(process.hProcess, filled);
            }
            if (moment != "placed") {
                SpinMicroseconds(delay);
            }
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        }

        std::string status = tool::AwaitExit(process.hProcess, timeout * 1000);
        if (status.empty()) {
            status = "timeout";
        }
        if (moment == "reading" || moment == "started") {
            CloseHandle(writeEnd);
        }
        CloseHandle(process.hProcess);
        Write(Output, "run " + std::to_string(run) + " status " + status + " clipboard " +
                          Classify(window, privateFormat, input) + "\n");
    }
    return 0;
}
