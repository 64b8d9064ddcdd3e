#include "run/report_win32.h"

#include <windows.h>

#include <string_view>

#include "base/ansi_win32.h"
#include "base/messages.h"
#include "base/report.h"
#include "output/console_win32.h"

namespace nuvo {

namespace {

// Loaded at start-up, so that reporting exhausted memory needs nothing new.
char ReportTemplate[128];
char OutOfMemoryText[128];

class MessageText {
public:
    explicit MessageText(MessageId id) {
        if (id == kOutOfMemoryMessage) {
            text_ = OutOfMemoryText;
        } else if (id != 0) {
            const int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer_, sizeof buffer_);
            text_ = std::string_view(buffer_, static_cast<std::size_t>(length));
        }
    }
    std::string_view View() const { return text_; }

private:
    char buffer_[512];
    std::string_view text_;
};

void FormatFailure(ReportText& report, const Failure& failure) {
    char path[MAX_PATH + 1];
    std::uint32_t address = 0;
    DWORD length = 0;
    MEMORY_BASIC_INFORMATION info;
    if (failure.place != nullptr &&
        VirtualQuery(failure.place, &info, sizeof info) == sizeof info &&
        info.State == MEM_COMMIT) {
        length = GetModuleFileNameA(static_cast<HMODULE>(info.AllocationBase), path, sizeof path);
        address = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(failure.place) -
                                             reinterpret_cast<UINT_PTR>(info.AllocationBase));
    }
    if (length == 0) {
        length = GetModuleFileNameA(nullptr, path, sizeof path);
        address =
            failure.place == nullptr
                ? 0
                : static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(failure.place) - 0x1000);
    }
    const std::string_view module =
        FileNamePart(std::string_view(path, length), "\\", SystemLeadBytes());

    const MessageText raw(failure.message);
    ReportText message;
    if (failure.message == IDS_IO_OTHER) {
        FillTemplate(message, raw.View(), {DecimalText(failure.number).View()});
    } else {
        FillTemplate(message, raw.View(), {HexText(failure.number).View()});
    }
    FormatReport(report, ReportTemplate, failure.kind, module, address, message.View());
}

void WriteStandardError(std::string_view bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

}  // namespace

void LoadReportTexts() {
    const HINSTANCE self = GetModuleHandleA(nullptr);
    LoadStringA(self, kReportTemplate, ReportTemplate, sizeof ReportTemplate);
    LoadStringA(self, kOutOfMemoryMessage, OutOfMemoryText, sizeof OutOfMemoryText);
}

void WriteReport(const Failure& failure) {
    ReportText report;
    FormatFailure(report, failure);
    report.Terminate();
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(error) && WriteConsoleBytes(error, report.View(), CP_ACP) != kNotDecoded) {
        WriteConsoleBytes(error, "\r\n", CP_ACP);
        return;
    }
    CharToOemA(report.Data(), report.Data());
    WriteStandardError(report.View());
    WriteStandardError("\r\n");
}

}  // namespace nuvo
