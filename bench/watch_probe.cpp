// watch_probe.exe: the costs of a program that watches the clipboard, measured
// from inside Wine (or Windows), where the copy and the record are timed by
// one clock.
//
//   watch_probe.exe --cmdline-hex=HEX [--oneshot-hex=HEX] [--copies=N]
//                   [--large=N] [--idle-ms=MS]
//   watch_probe.exe --cmdline-hex=HEX --place-hex=HEX --big-mib=N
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
//   ended <phase> <exit status>               after the phase (latency, idle,
//                                             memory, hold) in which the
//                                             watch was found to have ended
// With --big-mib, instead, the placing program (--place-hex, nuvo.exe) is fed
// N MiB of 64-byte CR LF lines, made as they are written into its standard
// input, and the watch's one record of them is read and thrown away:
//   big_place <exit status> <ms>              the placing program's end
//   big_record <bytes> <expected> <ms>        what the watch wrote of it, and
//                                             when its last byte came after
//                                             the placing program's end
//   big_memory <peak> <highest> <private> <peak working set> <before>
//                                             in KiB: PeakPagefileUsage once
//                                             the record is whole (or last
//                                             seen), the highest
//                                             PagefileUsage seen while waiting
//                                             for it, PrivateUsage then, the
//                                             peak working set, and
//                                             PagefileUsage before the text
//   big_end running | exited <status> <out of memory report 1|0>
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

SECURITY_ATTRIBUTES Inherit = {sizeof Inherit, nullptr, TRUE};

// Starts the watch on the probe's console, its standard output the pipe that
// Records reads, its standard error errorEnd; then waits until it writes a
// first text. Whether it does.
bool StartWatch(const std::string& commandLine, HANDLE errorEnd, PROCESS_INFORMATION& process) {
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&Records, &writeEnd, &Inherit, 1 << 20)) {
        std::fprintf(stderr, "watch_probe: no pipe\n");
        return false;
    }
    SetHandleInformation(Records, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = errorEnd;
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "watch_probe: CreateProcessA failed, error %lu\n", GetLastError());
        return false;
    }
    CloseHandle(writeEnd);
    Watch = process.hProcess;
    for (int k = 0; k < 100; ++k) {
        const std::string primer = "primer " + std::to_string(k);
        Place(primer);
        if (AwaitRecord(primer, 300)) {
            return true;
        }
    }
    std::fprintf(stderr, "watch_probe: the watch wrote nothing\n");
    TerminateProcess(Watch, 1);
    return false;
}

// Ends the watch with Ctrl+C, so that it opens the clipboard no more.
void EndWatch() {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    if (WaitForSingleObject(Watch, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(Watch, 1);
    }
}

// Prints once, after the first phase that finds it so, that the watch has
// ended, with its status: its later figures are then of no watch.
void NoteEnd(const char* phase) {
    static bool noted = false;
    DWORD status = STILL_ACTIVE;
    if (!noted && GetExitCodeProcess(Watch, &status) && status != STILL_ACTIVE) {
        noted = true;
        std::printf("ended %s %lu\n", phase, status);
        std::fflush(stdout);
    }
}

void Figures(const std::string& oneShot, unsigned copies, unsigned large, DWORD idleMs,
             DWORD watcher, HANDLE error) {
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
    NoteEnd("latency");

    const double cpuBefore = CpuMs(Watch);
    Sleep(idleMs);
    std::printf("idle_cpu %.1f %lu\n", CpuMs(Watch) - cpuBefore, idleMs);
    std::fflush(stdout);
    NoteEnd("idle");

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
    NoteEnd("memory");

    std::vector<double> holds;
    for (int i = 0; i < 15; ++i) {
        const std::string text = mib + "hold " + std::to_string(i);
        holds.push_back(HoldAfterCopy(text, watcher));
        AwaitRecord(text, 10000);
    }
    std::printf("hold %.3f %.3f\n", Median(holds), *std::max_element(holds.begin(), holds.end()));
    std::fflush(stdout);
    NoteEnd("hold");

    EndWatch();

    if (!oneShot.empty()) {
        std::vector<double> oneShotHolds;
        for (int i = 0; i < 15; ++i) {
            Place(mib + "one shot " + std::to_string(i));
            STARTUPINFOA quiet = {};
            quiet.cb = sizeof quiet;
            quiet.dwFlags = STARTF_USESTDHANDLES;
            quiet.hStdOutput = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &Inherit,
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
}

bool WatchMemory(PROCESS_MEMORY_COUNTERS_EX& counters) {
    counters = {};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(Watch, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof counters) != 0;
}

// Runs the placing program with mib MiB of lines on its standard input, made
// as they are written, so that no file of that size is needed; false when it
// cannot be started.
bool PlaceBig(const std::string& placer, unsigned mib, HANDLE error, DWORD& status, double& ms) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &Inherit, 1 << 16)) {
        return false;
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &Inherit, OPEN_EXISTING, 0, nullptr);
    startup.hStdError = error;
    PROCESS_INFORMATION process = {};
    std::string line = placer;
    const double started = Now();
    const bool ran = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                    &startup, &process) != 0;
    CloseHandle(readEnd);
    CloseHandle(startup.hStdOutput);
    if (ran) {
        // 64-byte lines, so that the text is mib MiB exactly with its last
        // line end, and the record (which ends in LF already) the same.
        std::string chunk;
        while (chunk.size() < (1 << 16)) {
            chunk += std::string(62, 'x') + "\r\n";
        }
        for (unsigned i = 0; i < mib * 16u; ++i) {
            DWORD written = 0;
            if (!WriteFile(writeEnd, chunk.data(), static_cast<DWORD>(chunk.size()), &written,
                           nullptr)) {
                break;
            }
        }
    }
    CloseHandle(writeEnd);
    if (!ran) {
        return false;
    }
    WaitForSingleObject(process.hProcess, 600000);
    ms = Now() - started;
    status = 259;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

// Whether the bytes hold the failure report of exhausted memory: its kind's
// name, or its message in Shift_JIS.
bool IsOutOfMemoryReport(const std::string& report) {
    return report.find("EOutOfMemory") != std::string::npos ||
           report.find(
               "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1") !=
               std::string::npos;
}

std::string Drain(HANDLE pipe) {
    std::string bytes;
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available != 0) {
        std::string chunk(available, '\0');
        DWORD got = 0;
        if (!ReadFile(pipe, &chunk[0], available, &got, nullptr) || got == 0) {
            break;
        }
        bytes.append(chunk, 0, got);
    }
    return bytes;
}

// The watch's memory over one record of mib MiB, and whether the record came
// whole. The counters are sampled while the record is awaited: Wine may keep
// no peak of its own, and a watch that fails has no counters left to read.
void BigRecord(const std::string& placer, unsigned mib, HANDLE errors, HANDLE error) {
    PROCESS_MEMORY_COUNTERS_EX counters;
    WatchMemory(counters);
    const SIZE_T before = counters.PagefileUsage;
    DWORD status = 0;
    double placeMs = 0;
    if (!PlaceBig(placer, mib, error, status, placeMs)) {
        std::fprintf(stderr, "watch_probe: the placing program did not start, error %lu\n",
                     GetLastError());
        return;
    }
    std::printf("big_place %lu %.0f\n", status, placeMs);
    std::fflush(stdout);

    const unsigned long long expected = static_cast<unsigned long long>(mib) << 20;
    unsigned long long got = Pending.size();
    Pending.clear();
    std::vector<char> buffer(1 << 20);
    SIZE_T highest = 0;
    const double placed = Now();
    double last = placed, sampled = 0;
    for (;;) {
        const bool whole = got >= expected;
        if (whole || Now() - sampled >= 5) {
            sampled = Now();
            // An ended process may still be read, as zeros.
            PROCESS_MEMORY_COUNTERS_EX now;
            if (WatchMemory(now) && now.PagefileUsage != 0) {
                counters = now;
                highest = std::max(highest, now.PagefileUsage);
            }
        }
        if (whole) {
            break;
        }
        DWORD available = 0;
        if (!PeekNamedPipe(Records, nullptr, 0, nullptr, &available, nullptr)) {
            break;  // the watch has gone, and all it wrote has been read
        }
        if (available == 0) {
            if (WaitForSingleObject(Watch, 0) == WAIT_OBJECT_0 || Now() - last > 600000) {
                break;
            }
            Sleep(1);
            continue;
        }
        DWORD read = 0;
        if (!ReadFile(Records, buffer.data(), std::min<DWORD>(available, 1 << 20), &read,
                      nullptr)) {
            break;
        }
        got += read;
        last = Now();
    }
    std::printf("big_record %llu %llu %.0f\n", got, expected, last - placed);
    std::printf("big_memory %lu %lu %lu %lu %lu\n",
                static_cast<unsigned long>(counters.PeakPagefileUsage / 1024),
                static_cast<unsigned long>(highest / 1024),
                static_cast<unsigned long>(counters.PrivateUsage / 1024),
                static_cast<unsigned long>(counters.PeakWorkingSetSize / 1024),
                static_cast<unsigned long>(before / 1024));
    if (got < expected) {
        WaitForSingleObject(Watch, 5000);  // a report being written
    }
    DWORD watchStatus = STILL_ACTIVE;
    GetExitCodeProcess(Watch, &watchStatus);
    if (watchStatus == STILL_ACTIVE) {
        std::printf("big_end running\n");
    } else {
        const std::string report = Drain(errors);
        std::printf("big_end exited %lu %d\n", watchStatus, IsOutOfMemoryReport(report) ? 1 : 0);
        std::fwrite(report.data(), 1, report.size(), stderr);
    }
    std::fflush(stdout);
    EndWatch();
    // The server lets the text go only when another takes its place.
    Place("");
}

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine, oneShot, placer;
    unsigned copies = 300, large = 1000, bigMib = 0;
    DWORD idleMs = 10000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cmdline-hex=", 14) == 0) {
            Decode(argv[i] + 14, commandLine);
        } else if (std::strncmp(argv[i], "--oneshot-hex=", 14) == 0) {
            Decode(argv[i] + 14, oneShot);
        } else if (std::strncmp(argv[i], "--place-hex=", 12) == 0) {
            Decode(argv[i] + 12, placer);
        } else if (std::strncmp(argv[i], "--big-mib=", 10) == 0) {
            bigMib = static_cast<unsigned>(std::strtoul(argv[i] + 10, nullptr, 10));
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
    if (Window == nullptr || commandLine.empty() || (bigMib != 0 && placer.empty())) {
        std::fprintf(stderr, "watch_probe: no window, command line or placing program\n");
        return 4;
    }
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // The big record's watch reports into a pipe, to be told from a watch
    // that ends for another reason.
    HANDLE errors = nullptr, errorEnd = error;
    if (bigMib != 0) {
        if (!CreatePipe(&errors, &errorEnd, &Inherit, 1 << 16)) {
            return 4;
        }
        SetHandleInformation(errors, HANDLE_FLAG_INHERIT, 0);
    }
    FreeConsole();
    AllocConsole();
    SetConsoleCtrlHandler(IgnoreControl, TRUE);
    PROCESS_INFORMATION process = {};
    if (!StartWatch(commandLine, errorEnd, process)) {
        return 4;
    }
    if (bigMib != 0) {
        CloseHandle(errorEnd);
        BigRecord(placer, bigMib, errors, error);
    } else {
        Figures(oneShot, copies, large, idleMs, process.dwProcessId, error);
    }
    return 0;
}
