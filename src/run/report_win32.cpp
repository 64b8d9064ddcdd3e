#include "run/report_win32.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "base/ansi_win32.h"
#include "base/messages.h"
#include "base/report.h"
#include "output/console_win32.h"

namespace nuvo {

namespace {

// The report is Shift_JIS bytes on every system, the module's name too: it
// is taken as UTF-16 and converted to code page 932, with "?" for what that
// lacks. Only where the system has no code page 932 does the name stay in the
// ANSI code page.
constexpr unsigned kReportCodePage = 932;

std::size_t ModuleName(HMODULE module, char* out, std::size_t size) {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH + 1);
    const wchar_t* name = path + length;
    while (name != path && name[-1] != L'\\') {
        --name;
    }
    const int n = WideCharToMultiByte(kReportCodePage, WC_NO_BEST_FIT_CHARS, name,
                                      static_cast<int>(path + length - name), out,
                                      static_cast<int>(size), nullptr, nullptr);
    if (n > 0) {
        return static_cast<std::size_t>(n);
    }
    char ansi[MAX_PATH + 1];
    const DWORD ansiLength = GetModuleFileNameA(module, ansi, sizeof ansi);
    const std::string_view part =
        FileNamePart(std::string_view(ansi, ansiLength), "\\", SystemLeadBytes());
    const std::size_t copied = part.size() < size ? part.size() : size;
    std::memcpy(out, part.data(), copied);
    return copied;
}

void FormatFailure(ReportText& report, const Failure& failure) {
    HMODULE holder = nullptr;
    std::uint32_t address = 0;
    MEMORY_BASIC_INFORMATION info;
    wchar_t probe[MAX_PATH + 1];
    if (failure.place != nullptr &&
        VirtualQuery(failure.place, &info, sizeof info) == sizeof info &&
        info.State == MEM_COMMIT &&
        GetModuleFileNameW(static_cast<HMODULE>(info.AllocationBase), probe, MAX_PATH + 1) != 0) {
        holder = static_cast<HMODULE>(info.AllocationBase);
        address = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(failure.place) -
                                             reinterpret_cast<UINT_PTR>(info.AllocationBase));
    } else {
        address =
            failure.place == nullptr
                ? 0
                : static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(failure.place) - 0x1000);
    }
    char name[2 * MAX_PATH];
    const std::string_view module(name, ModuleName(holder, name, sizeof name));

    const std::string_view raw = MessageText(failure.message);
    ReportText message;
    if (failure.message == IDS_IO_OTHER) {
        FillTemplate(message, raw, {DecimalText(failure.number).View()});
    } else {
        FillTemplate(message, raw, {HexText(failure.number).View()});
    }
    FormatReport(report, ReportTemplate(), failure.kind, module, address, message.View());
}

void WriteStandardError(std::string_view bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

}  // namespace

void WriteReport(const Failure& failure) {
    ReportText report;
    FormatFailure(report, failure);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(error) &&
        WriteConsoleBytes(error, report.View(), kReportCodePage) != kNotDecoded) {
        WriteConsoleBytes(error, "\r\n", kReportCodePage);
        return;
    }
    WriteStandardError(report.View());
    WriteStandardError("\r\n");
}

}  // namespace nuvo
