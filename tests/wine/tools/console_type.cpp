// console_type.exe: runs one program on a console and acts as the person at it.
//
//   console_type.exe --window --cmdline-hex=HEX --keys-hex=HEX
//       starts the program in a console of its own (under Wine a window
//       console), attaches to that console and types the keys into its input,
//       as key events: each byte is one key, 0D Enter, 03 Ctrl+C, 1A Ctrl+Z,
//       any other byte that character; with --ctrl-c-after=MS, MS
//       milliseconds after the last key one more Ctrl+C (not typed when the
//       program has ended by then)
//   console_type.exe --here --cmdline-hex=HEX --when=PATH [--delay=MS]
//       starts the program on console_type's own console (under Wine the
//       terminal console of the Unix terminal it runs in); once the file PATH
//       exists (and MS milliseconds later, for an event that comes late),
//       raises the Ctrl+C event for the programs of the console, then
//       creates PATH.raised. The typing comes from the terminal. (Wine refuses
//       a Ctrl+Break event there, and delivers one typed into a window console
//       as Ctrl+C.)
//
//   console_type.exe --screen=PATH --cmdline-hex=HEX [--codepage=N] [--keys-hex=HEX]
//                    (--cmdline-utf8-hex=HEX instead: the line's UTF-8 bytes,
//                    started with CreateProcessW)
//       makes a console of its own (under Wine a window console), sets its
//       output code page to N, runs the program on it with the console as
//       every standard handle (typing the keys, as --window does), and once the program has ended writes what the
//       console shows to PATH: each line read back with
//       ReadConsoleOutputCharacterW up to the cursor's line, its trailing
//       spaces dropped, as UTF-16LE with an LF after each
//
//   All take --status=PATH: the program's exit code goes there, as
//   "exit 0x<8 hex digits>" and a line end, when it has ended, because Wine
//   hands only its low 8 bits to a Unix parent; --timeout=SECONDS (default
//   60) ends a program that is still running then, with status "timeout".
//
// console_type itself is not ended by the console's Ctrl+C and Ctrl+Break.
// Exit status: 0 the program ended, 2 a bad command line, 3 the program was
// still running at the timeout, 4 a Win32 call failed (its error number goes
// to standard error).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool_common.h"

namespace {

void WriteErr(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

int Failed(const char* call) {
    WriteErr(std::string("console_type: ") + call + " failed, error " +
             std::to_string(GetLastError()) + "\n");
    return 4;
}

int Usage(const std::string& why) {
    WriteErr("console_type: " + why +
             "\nusage: console_type.exe --window --cmdline-hex=HEX --keys-hex=HEX"
             " [--ctrl-c-after=MS] --status=PATH"
             "\n       console_type.exe --here --cmdline-hex=HEX --when=PATH [--delay=MS]"
             " --status=PATH\n       [--timeout=SECONDS]\n");
    return 2;
}

BOOL WINAPI IgnoreControl(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

void AddKey(std::vector<INPUT_RECORD>& records, char byte) {
    WCHAR character = static_cast<unsigned char>(byte);
    WORD key = 0;
    DWORD state = 0;
    if (byte == '\r') {
        key = VK_RETURN;
    } else if (byte == '\x03' || byte == '\x1a') {
        key = byte == '\x03' ? 'C' : 'Z';
        state = LEFT_CTRL_PRESSED;
    }
    for (BOOL down : {TRUE, FALSE}) {
        INPUT_RECORD record = {};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = down;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.wVirtualKeyCode = key;
        record.Event.KeyEvent.uChar.UnicodeChar = character;
        record.Event.KeyEvent.dwControlKeyState = state;
        records.push_back(record);
    }
}

bool WriteKeys(HANDLE input, const std::string& keys) {
    std::vector<INPUT_RECORD> records;
    for (char byte : keys) {
        AddKey(records, byte);
    }
    for (std::size_t done = 0; done < records.size();) {
        DWORD written = 0;
        if (!WriteConsoleInputW(input, records.data() + done,
                                static_cast<DWORD>(records.size() - done), &written)) {
            return false;
        }
        done += written;
    }
    return true;
}

// Types into the console of the running program; lateCtrlC < 0: no late Ctrl+C.
int TypeKeys(const PROCESS_INFORMATION& process, const std::string& keys, long lateCtrlC) {
    FreeConsole();
    // The console exists once the program has started far enough.
    while (!AttachConsole(process.dwProcessId)) {
        if (WaitForSingleObject(process.hProcess, 10) != WAIT_TIMEOUT) {
            return Failed("AttachConsole");
        }
    }
    SetConsoleCtrlHandler(IgnoreControl, TRUE);
    const HANDLE input =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
        return Failed("CreateFileA CONIN$");
    }
    if (!WriteKeys(input, keys)) {
        return Failed("WriteConsoleInputW");
    }
    if (lateCtrlC >= 0 &&
        WaitForSingleObject(process.hProcess, static_cast<DWORD>(lateCtrlC)) == WAIT_TIMEOUT) {
        WriteKeys(input, "\x03");
    }
    return 0;
}

// Raises the control event once the test has created the file.
int RaiseWhen(const PROCESS_INFORMATION& process, const std::string& when, DWORD delay) {
    while (GetFileAttributesA(when.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (WaitForSingleObject(process.hProcess, 5) != WAIT_TIMEOUT) {
            return 0;
        }
    }
    Sleep(delay);
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        return Failed("GenerateConsoleCtrlEvent");
    }
    const HANDLE raised = CreateFileA((when + ".raised").c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raised == INVALID_HANDLE_VALUE) {
        return Failed("CreateFileA when.raised");
    }
    CloseHandle(raised);
    return 0;
}

HANDLE OpenConsole(const char* name) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
}

// The console's lines up to the cursor, as UTF-16LE.
std::wstring ScreenText(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(output, &info);
    std::wstring text;
    const auto width = static_cast<DWORD>(info.dwSize.X);
    std::vector<wchar_t> row(width);
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output, row.data(), width, COORD{0, y}, &read);
        std::wstring line(row.data(), read);
        line.erase(line.find_last_not_of(L' ') + 1);
        text += line + L"\n";
    }
    return text;
}

bool Utf8CommandLine = false;  // --cmdline-utf8-hex: started with CreateProcessW

int RunOnScreen(const std::string& commandLine, const std::string& screen, UINT codePage,
                const std::string& keys, PROCESS_INFORMATION& process) {
    FreeConsole();
    if (!AllocConsole()) {
        return Failed("AllocConsole");
    }
    if (codePage != 0 && !SetConsoleOutputCP(codePage)) {
        return Failed("SetConsoleOutputCP");
    }
    const HANDLE input = OpenConsole("CONIN$");
    const HANDLE output = OpenConsole("CONOUT$");
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
        return Failed("CreateFileA CONOUT$");
    }
    if (!(Utf8CommandLine ? tool::StartWithHandlesUtf8(commandLine, input, output, output, process)
                          : tool::StartWithHandles(commandLine, input, output, output, process))) {
        return Failed("CreateProcessA");
    }
    std::vector<INPUT_RECORD> records;
    for (char byte : keys) {
        AddKey(records, byte);
    }
    DWORD typed = 0;
    if (!records.empty() &&
        !WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &typed)) {
        return Failed("WriteConsoleInputW");
    }
    WaitForSingleObject(process.hProcess, 60000);
    const std::wstring text = ScreenText(output);
    const HANDLE file = CreateFileA(screen.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
                   nullptr)) {
        return Failed("writing --screen");
    }
    CloseHandle(file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool window = false, here = false;
    std::string commandLine, keys, when, status, screen;
    UINT codePage = 0;
    unsigned timeout = 60;
    DWORD delay = 0;
    long lateCtrlC = -1;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
        } else if (std::strcmp(argv[i], "--here") == 0) {
            here = true;
        } else if (tool::TakeValue(argv[i], "--cmdline-hex=", value)) {
            if (!tool::DecodeHex(value, commandLine))
                return Usage("bad hex in --cmdline-hex");
        } else if (tool::TakeValue(argv[i], "--cmdline-utf8-hex=", value)) {
            Utf8CommandLine = true;
            if (!tool::DecodeHex(value, commandLine))
                return Usage("bad hex in --cmdline-utf8-hex");
        } else if (tool::TakeValue(argv[i], "--keys-hex=", value)) {
            if (!tool::DecodeHex(value, keys))
                return Usage("bad hex in --keys-hex");
        } else if (tool::TakeValue(argv[i], "--when=", value)) {
            when = value;
        } else if (tool::TakeValue(argv[i], "--screen=", value)) {
            screen = value;
        } else if (tool::TakeValue(argv[i], "--codepage=", value)) {
            codePage = static_cast<UINT>(std::strtoul(value, nullptr, 10));
        } else if (tool::TakeValue(argv[i], "--status=", value)) {
            status = value;
        } else if (tool::TakeValue(argv[i], "--delay=", value)) {
            delay = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        } else if (tool::TakeValue(argv[i], "--ctrl-c-after=", value)) {
            lateCtrlC = std::strtol(value, nullptr, 10);
        } else if (tool::TakeValue(argv[i], "--timeout=", value)) {
            timeout = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else {
            return Usage(std::string("unknown argument ") + argv[i]);
        }
    }
    if (!screen.empty()) {
        window = here = false;
    }
    if ((screen.empty() && window == here) || commandLine.empty() || status.empty() ||
        (here && when.empty())) {
        return Usage("one of --window and --here, --cmdline-hex and --status are needed");
    }
    if (here) {
        SetConsoleCtrlHandler(IgnoreControl, TRUE);
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    PROCESS_INFORMATION process = {};
    if (!screen.empty()) {
        if (const int failed = RunOnScreen(commandLine, screen, codePage, keys, process);
            failed != 0) {
            return failed;
        }
    } else if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                               window ? CREATE_NEW_CONSOLE : 0, nullptr, nullptr, &startup,
                               &process)) {
        return Failed("CreateProcessA");
    } else {
        CloseHandle(process.hThread);
    }
    const int acted = !screen.empty() ? 0
                      : window        ? TypeKeys(process, keys, lateCtrlC)
                                      : RaiseWhen(process, when, delay);
    if (acted != 0) {
        TerminateProcess(process.hProcess, 255);
        return acted;
    }

    const std::string exit = tool::AwaitExit(process.hProcess, timeout * 1000);
    const std::string result = exit.empty() ? "timeout\n" : "exit " + exit + "\n";
    const HANDLE file = CreateFileA(status.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !WriteFile(file, result.data(), static_cast<DWORD>(result.size()), &written, nullptr)) {
        return Failed("writing --status");
    }
    CloseHandle(file);
    return result == "timeout\n" ? 3 : 0;
}
