// launch.exe: starts one program with an exact command line and waits for it.
//
//   launch.exe [options] --cmdline-hex=HEX
//
//   --cmdline-hex=HEX   the child's command line, byte for byte, as hex digits
//                       (two a byte, either case). Quotes, tabs and Shift_JIS
//                       bytes reach the child's GetCommandLineA unchanged;
//                       plain arguments would be re-quoted by Wine.
//   --app=PATH          the program file, passed as lpApplicationName; without
//   --app-hex=HEX       it CreateProcessA finds the program from the command
//                       line's first token
//   --cwd=PATH          the child's current directory (default: launch.exe's)
//   --cwd-hex=HEX
//   --stdin=null        the child gets a null standard input handle
//   --stdin=write-only:PATH
//                       the child's standard input is the existing file PATH,
//                       opened with GENERIC_WRITE only, so that reading it is
//                       refused (the file itself is left as it is)
//   --stdout=null       the child gets a null standard output handle
//   --stdout=unknown    the child's standard output is a handle that is no
//                       file at all (an event), whose GetFileType is
//                       FILE_TYPE_UNKNOWN, from its entry point on
//   --stderr=null       the child gets a null standard error handle
//                       Without these, each stream is launch.exe's own.
//
//   launch.exe --echo-cmdline   writes its own GetCommandLineA as hex digits and
//                               a line end, and exits 0 (to see what a child gets)
//
// Windows paths are meant (Z:\work\... for a Unix path under Wine).
// Exit status: the child's exit code; 250 for a bad command line of launch.exe,
// 251 when CreateFileA or CreateProcessA fails, or the child's standard output
// cannot be swapped (its error number goes to standard error).
#include <windows.h>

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

// The handles of launch.exe may not be inheritable; an inheritable copy is.
HANDLE Inheritable(DWORD which) {
    HANDLE own = GetStdHandle(which);
    if (own == nullptr || own == INVALID_HANDLE_VALUE) {
        return own;
    }
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS)) {
        return copy;
    }
    return own;
}

int Usage(const char* why) {
    WriteErr(std::string("launch: ") + why +
             "\nusage: launch.exe [--app=PATH|--app-hex=HEX] [--cwd=PATH|--cwd-hex=HEX]"
             " [--stdin=null|--stdin=write-only:PATH] [--stdout=null|--stdout=unknown]"
             " [--stderr=null]"
             " --cmdline-hex=HEX\n");
    return 250;
}

// Wine's msvcrt, while it starts, replaces a standard handle of unknown type
// with a null one, so a child that links it never sees such a handle as its
// standard output. The launcher therefore starts the child with a valid
// handle there (NUL) and swaps the event in once every DLL has started: the
// child is held at its entry point by a jump to itself, its standard output
// in the process parameters is replaced, and the entry point's bytes are put
// back.
class EntryHold {
public:
    // Writes the jump over the entry point of the suspended child.
    bool Place(HANDLE process) {
        process_ = process;
        PROCESS_BASIC_INFORMATION_32 basic = {};
        using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
        const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
        if (query == nullptr || query(process, 0, &basic, sizeof basic, nullptr) != 0) {
            return false;
        }
        peb_ = basic.peb;
        DWORD base = 0, header = 0, entry = 0;
        if (!Read(peb_ + 8, base) || !Read(base + 0x3C, header) ||
            !Read(base + header + 0x28, entry)) {
            return false;
        }
        entry_ = base + entry;
        static const unsigned char kJumpToSelf[2] = {0xEB, 0xFE};
        DWORD old = 0;
        return VirtualProtectEx(process, Address(entry_), 2, PAGE_EXECUTE_READWRITE, &old) &&
               ReadProcessMemory(process, Address(entry_), saved_, 2, nullptr) &&
               WriteProcessMemory(process, Address(entry_), kJumpToSelf, 2, nullptr) &&
               FlushInstructionCache(process, Address(entry_), 2);
    }

    // Waits until the thread spins at the entry point, then gives the child
    // the handle as its standard output and lets it go on.
    bool SwapOutputAtEntry(HANDLE thread, HANDLE output) {
        for (int tries = 0; tries < 30000; ++tries) {
            if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
                return false;
            }
            CONTEXT context = {};
            context.ContextFlags = CONTEXT_CONTROL;
            if (GetThreadContext(thread, &context) && context.Eip == entry_) {
                HANDLE theirs = nullptr;
                DWORD parameters = 0;
                const bool swapped =
                    DuplicateHandle(GetCurrentProcess(), output, process_, &theirs, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS) &&
                    Read(peb_ + 0x10, parameters) &&
                    WriteProcessMemory(process_, Address(parameters + 0x1C), &theirs, sizeof theirs,
                                       nullptr) &&
                    WriteProcessMemory(process_, Address(entry_), saved_, 2, nullptr) &&
                    FlushInstructionCache(process_, Address(entry_), 2);
                ResumeThread(thread);
                return swapped;
            }
            ResumeThread(thread);
            if (WaitForSingleObject(process_, 1) != WAIT_TIMEOUT) {
                return false;  // ended before its entry point
            }
        }
        return false;
    }

private:
    struct PROCESS_BASIC_INFORMATION_32 {
        LONG exitStatus;
        DWORD peb;
        ULONG_PTR affinity;
        LONG basePriority;
        ULONG_PTR processId;
        ULONG_PTR parentId;
    };

    static void* Address(DWORD value) {
        return reinterpret_cast<void*>(static_cast<UINT_PTR>(value));
    }
    bool Read(DWORD address, DWORD& value) const {
        return ReadProcessMemory(process_, Address(address), &value, sizeof value, nullptr) != 0;
    }

    HANDLE process_ = nullptr;
    DWORD peb_ = 0;
    DWORD entry_ = 0;
    unsigned char saved_[2] = {};
};

}  // namespace

int EchoCommandLine() {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char* p = GetCommandLineA(); *p != '\0'; ++p) {
        hex += digits[static_cast<unsigned char>(*p) >> 4];
        hex += digits[static_cast<unsigned char>(*p) & 15];
    }
    hex += '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), hex.data(), static_cast<DWORD>(hex.size()), &written,
              nullptr);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--echo-cmdline") == 0) {
        return EchoCommandLine();
    }
    std::string commandLine, app, cwd, writeOnlyIn;
    bool haveCommandLine = false, haveApp = false, haveCwd = false, haveWriteOnlyIn = false;
    bool nullIn = false, nullOut = false, unknownOut = false, nullErr = false;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (tool::TakeValue(argv[i], "--cmdline-hex=", value)) {
            if (!tool::DecodeHex(value, commandLine))
                return Usage("bad hex in --cmdline-hex");
            haveCommandLine = true;
        } else if (tool::TakeValue(argv[i], "--app-hex=", value)) {
            if (!tool::DecodeHex(value, app))
                return Usage("bad hex in --app-hex");
            haveApp = true;
        } else if (tool::TakeValue(argv[i], "--app=", value)) {
            app = value;
            haveApp = true;
        } else if (tool::TakeValue(argv[i], "--cwd-hex=", value)) {
            if (!tool::DecodeHex(value, cwd))
                return Usage("bad hex in --cwd-hex");
            haveCwd = true;
        } else if (tool::TakeValue(argv[i], "--cwd=", value)) {
            cwd = value;
            haveCwd = true;
        } else if (std::strcmp(argv[i], "--stdin=null") == 0) {
            nullIn = true;
        } else if (tool::TakeValue(argv[i], "--stdin=write-only:", value)) {
            writeOnlyIn = value;
            haveWriteOnlyIn = true;
        } else if (std::strcmp(argv[i], "--stdout=null") == 0) {
            nullOut = true;
        } else if (std::strcmp(argv[i], "--stdout=unknown") == 0) {
            unknownOut = true;
        } else if (std::strcmp(argv[i], "--stderr=null") == 0) {
            nullErr = true;
        } else {
            return Usage((std::string("unknown argument ") + argv[i]).c_str());
        }
    }
    if (!haveCommandLine) {
        return Usage("--cmdline-hex is missing");
    }

    HANDLE input = nullIn ? nullptr : Inheritable(STD_INPUT_HANDLE);
    if (haveWriteOnlyIn) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        input = CreateFileA(writeOnlyIn.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (input == INVALID_HANDLE_VALUE) {
            WriteErr("launch: CreateFileA failed, error " + std::to_string(GetLastError()) + "\n");
            return 251;
        }
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = nullOut ? nullptr : Inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = nullErr ? nullptr : Inheritable(STD_ERROR_HANDLE);
    HANDLE unknown = nullptr;
    if (unknownOut) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        unknown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        startup.hStdOutput = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr);
        if (unknown == nullptr || startup.hStdOutput == INVALID_HANDLE_VALUE) {
            WriteErr("launch: no handles for --stdout=unknown, error " +
                     std::to_string(GetLastError()) + "\n");
            return 251;
        }
    }

    // CreateProcessA may write into the command line, so it gets its own buffer.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(haveApp ? app.c_str() : nullptr, line.data(), nullptr, nullptr, TRUE,
                        unknownOut ? CREATE_SUSPENDED : 0, nullptr, haveCwd ? cwd.c_str() : nullptr,
                        &startup, &process)) {
        WriteErr("launch: CreateProcessA failed, error " + std::to_string(GetLastError()) + "\n");
        return 251;
    }
    if (unknownOut) {
        EntryHold hold;
        const bool placed = hold.Place(process.hProcess);
        if (placed) {
            ResumeThread(process.hThread);
        }
        if (!placed || !hold.SwapOutputAtEntry(process.hThread, unknown)) {
            WriteErr(
                "launch: could not give the child its standard output at its entry point, "
                "error " +
                std::to_string(GetLastError()) + "\n");
            TerminateProcess(process.hProcess, 251);
            return 251;
        }
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 251;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
