/*
 * Checks how a failure report is put together and which texts go into it, down to the Shift_JIS
 * bytes. The Report helper runs FormatReport on the template written out by hand, and a table of
 * cases compares the result with a text joined from the fixed phrases. The other tests take the
 * parts singly: numbers as hex and decimal, message ids and their texts, the file name cut from a
 * path, and the limit on length.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ansi.h"
#include "base/messages.h"
#include "base/report.h"
#include "shift_jis_texts.h"

namespace nuvo {
namespace {

using namespace std::string_literals;

// Returns a copy because the view refers to out, which ends with this call.
std::string Report(std::string_view kind, std::string_view module, std::uint32_t address,
                   std::string_view message) {
    ReportText out;
    FormatReport(out, sjis::kReportTemplate, kind, module, address, message);
    return std::string(out.View());
}

// " がモジュール " and " の " and " で発生しました。" in Shift_JIS.
const std::string kAtModule = " \x82\xAA\x83\x82\x83W\x83\x85\x81[\x83\x8B ";
const std::string kOf = " \x82\xCC ";
// The last character is the pair 0x81 0x42. Its B stands in a literal of its own because a hex
// escape takes in every hex digit after it, so the two together would be read as one number.
const std::string kHappened =
    " \x82\xC5\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";

struct ReportCase {
    const char* name;
    std::string_view kind, message;
    std::uint32_t address;
    std::string secondLine;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// A full stop is added unless the message is empty or already ends in one: "bad read" becomes "bad
// read.", "done." stays, and "" leaves the second line empty.
const ReportCase kReports[] = {
    {"clipboard_busy", "Exception", sjis::kClipboardBusy, 0x1A2B,
     std::string(sjis::kClipboardBusy) + "."},
    {"message_with_full_stop", "Exception", "done.", 0, "done."},
    {"empty_message", "EInOutError", "", 0xFFFFFFFF, ""},
    {"ascii_message", "EAccessViolation", "bad read", 0x00401000, "bad read."},
    // "I/O エラー (109)" as the failure path fills it in: it ends in ")".
    {"io_error_by_number", "EInOutError", "I/O \x83G\x83\x89\x81[ (109)", 0x2A4C,
     "I/O \x83G\x83\x89\x81[ (109)."},
};

class ReportLines : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportLines, FillsTheTemplateWithTheFullStopRule) {
    const ReportCase& c = GetParam();
    const std::string address(HexText(c.address).View());
    EXPECT_EQ(Report(c.kind, "nuvo.exe", c.address, c.message),
              std::string(c.kind) + kAtModule + "nuvo.exe" + kOf + address + kHappened + "\r\n" +
                  c.secondLine + "\r\n");
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ReportLines, testing::ValuesIn(kReports),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Report, AddressIsEightUpperCaseHexDigits) {
    EXPECT_EQ(HexText(0).View(), "00000000");
    EXPECT_EQ(HexText(0xABCDEF).View(), "00ABCDEF");
    EXPECT_EQ(HexText(0xDEADBEEF).View(), "DEADBEEF");
}

// Besides the numbers with a message of their own, the table tries neighbours such as 1, 6 and
// 105, which must fall to IDS_IO_OTHER.
TEST(Report, InputOutputMessageByNumber) {
    const struct {
        std::uint32_t number;
        MessageId id;
    } table[] = {{2, IDS_IO_FILE_NOT_FOUND}, {3, IDS_IO_INVALID_NAME},    {4, IDS_IO_TOO_MANY_OPEN},
                 {5, IDS_IO_ACCESS_DENIED},  {100, IDS_IO_READ_PAST_END}, {101, IDS_IO_DISK_FULL},
                 {106, IDS_IO_NOT_NUMERIC},  {0, IDS_IO_OTHER},           {1, IDS_IO_OTHER},
                 {6, IDS_IO_OTHER},          {104, IDS_IO_OTHER},         {105, IDS_IO_OTHER}};
    for (const auto& row : table) {
        EXPECT_EQ(IoMessage(row.number), row.id) << row.number;
    }
}

// The texts come from the build's conversion of their UTF-8 source; these
// are the bytes written out by hand, the same under every system locale.
TEST(Report, TextsAreTheirShiftJisBytes) {
    // Ties the program's template to the one the Report helper passes in, so the cases above hold
    // for the real text too.
    EXPECT_EQ(ReportTemplate(), sjis::kReportTemplate);
    const struct {
        MessageId id;
        std::string_view text;
    } table[] = {
        {IDS_OUT_OF_MEMORY, sjis::kOutOfMemory},
        {IDS_CLIPBOARD_BUSY, sjis::kClipboardBusy},
        {IDS_IO_FILE_NOT_FOUND, sjis::kFileNotFound},
        {IDS_IO_INVALID_NAME, sjis::kInvalidName},
        {IDS_IO_TOO_MANY_OPEN, sjis::kTooManyOpen},
        {IDS_IO_ACCESS_DENIED, sjis::kAccessDenied},
        {IDS_IO_READ_PAST_END, sjis::kReadPastEnd},
        {IDS_IO_DISK_FULL, sjis::kDiskFull},
        {IDS_IO_NOT_NUMERIC, sjis::kNotNumeric},
        {IDS_IO_OTHER, sjis::kIoOther},
        {IDS_ACCESS_VIOLATION, sjis::kAccessViolation},
        {IDS_STACK_OVERFLOW, sjis::kStackOverflow},
        {IDS_EXTERNAL_EXCEPTION, sjis::kExternalException},
        {IDS_TEXT_NOT_DELIVERED, sjis::kTextNotDelivered},
        {0, ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(MessageText(row.id), row.text) << row.id;
    }
}

TEST(Report, OtherNumbersAreFilledIntoTheirMessage) {
    // The last number is the largest of 32 bits; treated as signed it would come out as -1.
    for (std::uint32_t number : {0u, 6u, 109u, 4294967295u}) {
        ReportText message;
        FillTemplate(message, sjis::kIoOther, {DecimalText(number).View()});
        EXPECT_EQ(message.View(), "I/O \x83G\x83\x89\x81[ (" + std::to_string(number) + ")");
    }
}

TEST(Report, ModuleNameIsTheFileNameOfThePath) {
    const LeadBytes lead = ShiftJisLeadBytes();
    // Searching bytewise for the last 0x5C would cut the fourth path inside its double-byte
    // character and give "\x8E\xA6.exe".
    const struct {
        std::string path, name;
    } table[] = {
        {"C:\\tools\\nuvo.exe", "nuvo.exe"},
        {"nuvo.exe", "nuvo.exe"},
        // 表 is 0x95 0x5C: its second byte is no separator.
        {"C:\\\x95\\\x8E\xA6\\nuvo.exe", "nuvo.exe"},
        {"C:\\bin\\\x95\\\x8E\xA6.exe", "\x95\\\x8E\xA6.exe"},
        // A lead byte run of even length: the 0x5C after it is a separator.
        {"C:\\\x95\x95\\x.exe", "x.exe"},
        {"C:\\dir\\", ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(FileNamePart(row.path, "\\", lead), row.name) << row.path;
    }
    EXPECT_EQ(FileNamePart("C:\\bin\\\x95\\x.exe", "\\", LeadBytes()), "x.exe")
        << "without lead bytes every 0x5C separates";
}

TEST(Report, HugeTextsAreCutNotOverrun) {
    const std::string huge(ReportText::kCapacity * 2, 'm');
    // The message alone is twice the capacity, so an exact fit shows that the report is cut at the
    // limit and not dropped.
    const std::string report = Report("EInOutError", "nuvo.exe", 0, huge);
    EXPECT_EQ(report.size(), ReportText::kCapacity);
}

}  // namespace
}  // namespace nuvo
