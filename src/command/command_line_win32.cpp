#include <windows.h>

#include "command/command_line_win32.h"

namespace nuvo {

namespace {

// Argument 0 is what the system reports for the program's own module, not
// the name as typed.
std::string ModulePath() {
    char path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

}  // namespace

std::u16string UnicodeArgument0() {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    return std::u16string(reinterpret_cast<const char16_t*>(path), length <= MAX_PATH ? length : 0);
}

std::string ArgumentAt(std::size_t index) {
    return index == 0 ? ModulePath() : ArgumentAt(GetCommandLineA(), {}, index);
}

HelpRequest GetHelpRequest() { return GetHelpRequest(GetCommandLineA()); }

std::size_t FindSwitch(std::string_view letter) { return FindSwitch(GetCommandLineA(), letter); }

}  // namespace nuvo
