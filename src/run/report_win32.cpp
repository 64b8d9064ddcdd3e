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
// ANSI code page. A console gets the name as it is, in UTF-16.
constexpr unsigned kReportCodePage = 932;

// Stands for the module's name in the report written to a console: a byte
// that neither the texts nor an ASCII kind name hold.
constexpr char kNameMark = '\x01';

// The module that holds the failure's place, null for the program itself,
// and the place's offset in it.
struct FailurePlace {
    HMODULE module = nullptr;
    std::uint32_t address = 0;
};

FailurePlace PlaceOf(const Failure& failure) {
    MEMORY_BASIC_INFORMATION info;
    wchar_t probe[MAX_PATH + 1];
    if (failure.place != nullptr &&
        VirtualQuery(failure.place, &info, sizeof info) == sizeof info &&
        info.State == MEM_COMMIT &&
        GetModuleFileNameW(static_cast<HMODULE>(info.AllocationBase), probe, MAX_PATH + 1) != 0) {
        return {static_cast<HMODULE>(info.AllocationBase),
                static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(failure.place) -
                                           reinterpret_cast<UINT_PTR>(info.AllocationBase))};
    }
    return {nullptr,
            failure.place == nullptr
                ? 0
                : static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(failure.place) - 0x1000)};
}

// The file name part of the module's path, in UTF-16, in path.
std::u16string_view WideModuleName(HMODULE module, wchar_t (&path)[MAX_PATH + 1]) {
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH + 1);
    const wchar_t* name = path + length;
    while (name != path && name[-1] != L'\\') {
        --name;
    }
    return {reinterpret_cast<const char16_t*>(name),
            static_cast<std::size_t>(path + length - name)};
}

std::size_t ModuleName(HMODULE module, char* out, std::size_t size) {
    wchar_t path[MAX_PATH + 1];
    const std::u16string_view name = WideModuleName(module, path);
    const int n = WideCharToMultiByte(kReportCodePage, WC_NO_BEST_FIT_CHARS,
                                      reinterpret_cast<const wchar_t*>(name.data()),
                                      static_cast<int>(name.size()), out, static_cast<int>(size),
                                      nullptr, nullptr);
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

void FormatFailure(ReportText& report, const Failure& failure, std::uint32_t address,
                   std::string_view module) {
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

// The report decoded from code page 932, and the module's own name between;
// false, with nothing written, where the system cannot decode it.
bool WriteReportToConsole(HANDLE error, const Failure& failure, const FailurePlace& place) {
    ReportText report;
    FormatFailure(report, failure, place.address, std::string_view(&kNameMark, 1));
    const std::string_view text = report.View();
    const std::size_t mark = text.find(kNameMark);
    if (WriteConsoleBytes(error, text.substr(0, mark), kReportCodePage) == kNotDecoded) {
        return false;
    }
    if (mark != std::string_view::npos) {
        wchar_t path[MAX_PATH + 1];
        WriteConsoleText(error, WideModuleName(place.module, path));
        WriteConsoleBytes(error, text.substr(mark + 1), kReportCodePage);
    }
    WriteConsoleBytes(error, "\r\n", kReportCodePage);
    return true;
}

}  // namespace

void WriteReport(const Failure& failure) {
    const FailurePlace place = PlaceOf(failure);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(error) && WriteReportToConsole(error, failure, place)) {
        return;
    }
    ReportText report;
    char name[2 * MAX_PATH];
    FormatFailure(report, failure, place.address,
                  std::string_view(name, ModuleName(place.module, name, sizeof name)));
    WriteStandardError(report.View());
    WriteStandardError("\r\n");
}

}  // namespace nuvo
