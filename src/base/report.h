// The text of the failure report. Built in a fixed buffer: the report must be
// writable when memory has run out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace nuvo {

class ReportText {
public:
    static constexpr std::size_t kCapacity = 2048;

    // Appends what fits; the report is cut rather than lost when a text is huge.
    void Append(std::string_view bytes);
    std::string_view View() const { return {bytes_, size_}; }
    char* Data() { return bytes_; }
    // Puts a zero byte after the text, for calls that want one.
    void Terminate() { bytes_[size_] = '\0'; }

private:
    char bytes_[kCapacity + 1];
    std::size_t size_ = 0;
};

// Eight upper-case hexadecimal digits with leading zeros.
struct HexText {
    explicit HexText(std::uint32_t value);
    std::string_view View() const { return {digits, 8}; }
    char digits[8];
};

struct DecimalText {
    explicit DecimalText(std::uint32_t value);
    std::string_view View() const { return {digits + start, sizeof digits - start}; }
    char digits[10];
    std::size_t start;
};

// Copies pattern to out with each placeholder (%s, %d, %p, %08X) replaced by
// the next of args, already rendered; "%%" is one "%". Missing args are empty.
void FillTemplate(ReportText& out, std::string_view pattern,
                  std::initializer_list<std::string_view> args);

// "." when message is not empty and does not already end in "."; else "".
std::string_view FullStop(std::string_view message);

// The report: kind name, module and address put into the first line's
// template ("%s がモジュール %s の %p で発生しました。"), then CR LF, the
// message and its full stop, CR LF.
void FormatReport(ReportText& out, std::string_view firstLine, std::string_view kind,
                  std::string_view module, std::uint32_t address, std::string_view message);

}  // namespace nuvo
