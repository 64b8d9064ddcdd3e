// watch_probe.exe: the costs of a program that watches the clipboard, measured
// from inside Wine (or Windows), where the copy and the record are timed by
// one clock.
//
//   watch_probe.exe --cmdline-hex=HEX [--oneshot-hex=HEX] [--copies=N]
//                   [--large=N] [--idle-ms=MS]
//
// Starts the watch (command line HEX) on a console of its own with a pipe as
// its standard output, waits until it writes a first text, then prints one
// line per figure:
//   latency <median ms> <worst ms> <copies>   from CloseClipboard to the
//                                             record's last byte in the pipe
//   idle_cpu <ms of processor time> <ms>      while nothing is copied
//   memory <KiB after 10> <KiB after N> <N>   private bytes (pagefile usage)
//                                             after copies of 1 MiB each
//   hold <median ms> <worst ms>               how long the watch keeps the
//                                             clipboard open to read 1 MiB
//   oneshot_hold <median ms> <worst ms>       the same for the one-shot
//                                             program HEX, for comparison
// Ends the watch with Ctrl+C. Exit status 0; 4 when a Win32 call fails.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

HWND Window = nullptr;
HANDLE Records = nullptr;  // the read end of the watch's standard output
HANDLE Watch = nullptr;
std::string Pending;  // bytes read from the pipe and not yet matched

double Now() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) {
        QueryPerformanceFrequency(&frequency);
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool Decode(const char* hex, std::string& out) {
    out.clear();
    for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
        char pair[3] = {hex[i], hex[i + 1], 0};
        out += static_cast<char>(std::strtoul(pair, nullptr, 16));
    }
    return !out.empty();
}

void Place(const std::string& text) {
    while (!OpenClipboard(Window)) {
        Sleep(1);
    }
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// Reads the pipe until record and its CR LF have come; false after ms.
bool AwaitRecord(const std::string& record, DWORD ms) {
    const std::string wanted = record + "\r\n";
    const double until = Now() + ms;
    for (;;) {
        const std::size_t at = Pending.find(wanted);
        if (at != std::string::npos) {
            Pending.erase(0, at + wanted.size());
            return true;
        }
        if (Pending.size() > wanted.size()) {
            Pending.erase(0, Pending.size() - wanted.size());
        }
        DWORD available = 0;
        if (!PeekNamedPipe(Records, nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available == 0) {
            if (Now() > until) {
                return false;
            }
            Sleep(0);
            continue;
        }
        std::string chunk(std::min<DWORD>(available, 1 << 20), '\0');
        DWORD got = 0;
        if (!ReadFile(Records, &chunk[0], static_cast<DWORD>(chunk.size()), &got, nullptr)) {
            return false;
        }
        Pending.append(chunk, 0, got);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

SIZE_T PrivateKiB() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(Watch, &counters, sizeof counters);
    return counters.PagefileUsage / 1024;
}

double CpuMs(HANDLE process) {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    const auto ms = [](FILETIME t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}

// Whether the clipboard is open now with a window of process.
bool OpenBy(DWORD process) {
    const HWND open = GetOpenClipboardWindow();
    DWORD owner = 0;
    if (open != nullptr) {
        GetWindowThreadProcessId(open, &owner);
    }
    return open != nullptr && owner == process;
}

// How long the process keeps the clipboard open after a copy of text, seen
// without opening it: from the first moment one of its windows is the open
// one to the last. Others that read the copy (Wine hands it to X11) are not
// counted.
double HoldAfterCopy(const std::string& text, DWORD watcher) {
    Place(text);
    const double placed = Now();
    double opened = 0;
    while (Now() - placed < 5000) {
        if (OpenBy(watcher)) {
            if (opened == 0) {
                opened = Now();
            }
        } else if (opened != 0) {
            return Now() - opened;
        }
    }
    return opened == 0 ? 0 : Now() - opened;
}

BOOL WINAPI IgnoreControl(DWORD event) { return event == CTRL_C_EVENT; }

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine, oneShot;
    unsigned copies = 300, large = 1000;
    DWORD idleMs = 10000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cmdline-hex=", 14) == 0) {
            Decode(argv[i] + 14, commandLine);
        } else if (std::strncmp(argv[i], "--oneshot-hex=", 14) == 0) {
            Decode(argv[i] + 14, oneShot);
        } else if (std::strncmp(argv[i], "--copies=", 9) == 0) {
            copies = static_cast<unsigned>(std::strtoul(argv[i] + 9, nullptr, 10));
        } else if (std::strncmp(argv[i], "--large=", 8) == 0) {
            large = static_cast<unsigned>(std::strtoul(argv[i] + 8, nullptr, 10));
        } else if (std::strncmp(argv[i], "--idle-ms=", 10) == 0) {
            idleMs = static_cast<DWORD>(std::strtoul(argv[i] + 10, nullptr, 10));
        }
    }
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "NuvoWatchProbe";
    RegisterClassA(&windowClass);
    Window = CreateWindowExA(WS_EX_TOOLWINDOW, "NuvoWatchProbe", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (Window == nullptr || commandLine.empty() ||
        !CreatePipe(&Records, &writeEnd, &inherit, 1 << 20)) {
        std::fprintf(stderr, "watch_probe: no window, command line or pipe\n");
        return 4;
    }
    SetHandleInformation(Records, HANDLE_FLAG_INHERIT, 0);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    AllocConsole();
    SetConsoleCtrlHandler(IgnoreControl, TRUE);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = error;
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "watch_probe: CreateProcessA failed, error %lu\n", GetLastError());
        return 4;
    }
    CloseHandle(writeEnd);
    Watch = process.hProcess;

    bool ready = false;
    for (int k = 0; k < 100 && !ready; ++k) {
        const std::string primer = "primer " + std::to_string(k);
        Place(primer);
        ready = AwaitRecord(primer, 300);
    }
    if (!ready) {
        std::fprintf(stderr, "watch_probe: the watch wrote nothing\n");
        TerminateProcess(Watch, 1);
        return 4;
    }

    std::vector<double> latencies;
    for (unsigned i = 0; i < copies; ++i) {
        const std::string text = "latency " + std::to_string(i);
        Place(text);
        const double closed = Now();
        if (AwaitRecord(text, 5000)) {
            latencies.push_back(Now() - closed);
        }
        Sleep(5);
    }
    const double worst =
        latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    std::printf("latency %.3f %.3f %u\n", Median(latencies), worst,
                static_cast<unsigned>(latencies.size()));
    std::fflush(stdout);

    const double cpuBefore = CpuMs(Watch);
    Sleep(idleMs);
    std::printf("idle_cpu %.1f %lu\n", CpuMs(Watch) - cpuBefore, idleMs);
    std::fflush(stdout);

    const std::string mib(1 << 20, 'm');
    SIZE_T afterTen = 0;
    for (unsigned i = 0; i < large; ++i) {
        const std::string text = mib + std::to_string(i);
        Place(text);
        AwaitRecord(text, 10000);
        if (i == 9) {
            afterTen = PrivateKiB();
        }
    }
    std::printf("memory %lu %lu %u\n", static_cast<unsigned long>(afterTen),
                static_cast<unsigned long>(PrivateKiB()), large);
    std::fflush(stdout);

    std::vector<double> holds;
    for (int i = 0; i < 15; ++i) {
        const std::string text = mib + "hold " + std::to_string(i);
        holds.push_back(HoldAfterCopy(text, process.dwProcessId));
        AwaitRecord(text, 10000);
    }
    std::printf("hold %.3f %.3f\n", Median(holds), *std::max_element(holds.begin(), holds.end()));
    std::fflush(stdout);

    // The watch ends here, so that it opens the clipboard no more.
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    if (WaitForSingleObject(Watch, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(Watch, 1);
    }

    if (!oneShot.empty()) {
        std::vector<double> oneShotHolds;
        for (int i = 0; i < 15; ++i) {
            Place(mib + "one shot " + std::to_string(i));
            STARTUPINFOA quiet = {};
            quiet.cb = sizeof quiet;
            quiet.dwFlags = STARTF_USESTDHANDLES;
            quiet.hStdOutput = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit,
                                           OPEN_EXISTING, 0, nullptr);
            quiet.hStdError = error;
            PROCESS_INFORMATION reader = {};
            std::string readerLine = oneShot;
            if (!CreateProcessA(nullptr, &readerLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &quiet, &reader)) {
                break;
            }
            double opened = 0, held = 0;
            while (WaitForSingleObject(reader.hProcess, 0) == WAIT_TIMEOUT) {
                const bool open = OpenBy(reader.dwProcessId);
                if (open && opened == 0) {
                    opened = Now();
                } else if (!open && opened != 0 && held == 0) {
                    held = Now() - opened;
                }
            }
            oneShotHolds.push_back(held != 0 ? held : opened != 0 ? Now() - opened : 0);
            CloseHandle(reader.hProcess);
            CloseHandle(reader.hThread);
            CloseHandle(quiet.hStdOutput);
        }
        if (!oneShotHolds.empty()) {
            std::printf("oneshot_hold %.3f %.3f\n", Median(oneShotHolds),
                        *std::max_element(oneShotHolds.begin(), oneShotHolds.end()));
        }
    }
    return 0;
}
