// debugger_recorder.exe: the test prefix's debugger, which records that it was
// started and nothing else.
//
// wine-session.sh names it as the prefix's AeDebug debugger (Auto 1), so that a
// fault no filter of the program handles starts this program instead of
// winedbg and its crash dialog. However short the faulting program's life, the
// record stays behind for the tests to find.
//
//   debugger_recorder.exe DIR PID EVENT
//       what the system runs for process PID: writes the file
//       DIR\debugger-<PID>-<tick count>.txt, holding "pid <PID>" and
//       "image <the process's file name>" lines, then sets EVENT (the handle
//       the faulting process waits on) and ends without attaching, so that the
//       faulting process ends too
//   debugger_recorder.exe --crash
//       makes a processor fault (a write through a null pointer) that no
//       filter of its own handles: the check that the recorder is in place
//
// Exit status 0 when the record was written, 1 when it could not be, 2 for a
// bad command line.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The file name of process id, or "?" when it has gone already.
std::string ImageOf(DWORD id) {
    std::string image = "?";
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return image;
    }
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == id) {
            image = entry.szExeFile;
            break;
        }
    }
    CloseHandle(snapshot);
    return image;
}

int Record(const char* directory, const char* pid, const char* event) {
    const DWORD id = std::strtoul(pid, nullptr, 10);
    const std::string path = std::string(directory) + "\\debugger-" + std::to_string(id) + "-" +
                             std::to_string(GetTickCount()) + ".txt";
    const std::string text = "pid " + std::to_string(id) + "\nimage " + ImageOf(id) + "\n";
    int status = 1;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size()) {
            status = 0;
        }
        CloseHandle(file);
    }
    // The handle value is the faulting process's, inherited by this one.
    const auto handle = static_cast<ULONG_PTR>(std::strtoul(event, nullptr, 10));
    if (handle != 0) {
        SetEvent(reinterpret_cast<HANDLE>(handle));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--crash") == 0) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    if (argc == 4) {
        return Record(argv[1], argv[2], argv[3]);
    }
    const char usage[] = "usage: debugger_recorder.exe DIR PID EVENT | --crash\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), usage, sizeof usage - 1, &written, nullptr);
    return 2;
}
