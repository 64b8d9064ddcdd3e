// utf8_probe.exe: how the time of a copy of UTF-8 text divides, timed from
// inside the process. Reads all of standard input (64 KiB reads, as nuvo
// does), then times, each the median of five rounds: the copy into a locked
// clipboard block with the look for high bytes (CopyMeasuringAscii), the
// validation and count of the Unicode form (UnicodeFormLength), its decoding
// into a block (WriteUnicodeForm), the system's decoder on the same text
// (MultiByteToWideChar, CP_UTF8, count and conversion), and the system's own
// copy of each block as it is placed (SetClipboardData of CF_TEXT, then of
// CF_UNICODETEXT). Prints one line per stage, "<stage> <ms> <MiB/s>".
// Figures to read; nothing passes or fails.
#include <windows.h>

#include "probe_timing.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8_text.h"

namespace {

using probe::MedianMs;
using probe::Now;

void Print(const char* stage, double ms, std::size_t bytes) {
    probe::PrintStage(28, stage, ms, bytes);
}

HGLOBAL Block(std::size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size); }

}  // namespace

int main() {
    std::string text;
    const double readStart = Now();
    std::vector<char> buffer(64 * 1024);
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.data(),
                    static_cast<DWORD>(buffer.size()), &got, nullptr) &&
           got != 0) {
        text.append(buffer.data(), got);
    }
    const double readMs = Now() - readStart;
    const std::string_view view(text);
    Print("read standard input", readMs, text.size());

    HGLOBAL textBlock = Block(text.size() + 1);
    char* to = static_cast<char*>(GlobalLock(textBlock));
    std::size_t ascii = 0;
    Print("copy into the block", MedianMs([&] { ascii = nuvo::CopyMeasuringAscii(to, view); }),
          text.size());
    to[text.size()] = '\0';
    std::size_t units = 0;
    Print("validate and count", MedianMs([&] { units = nuvo::UnicodeFormLength(view, ascii); }),
          text.size());
    if (units == nuvo::kNoUnicodeForm) {
        std::printf("the input is no UTF-8 beyond ASCII\n");
        return 1;
    }
    HGLOBAL unicodeBlock = Block((units + 1) * 2);
    auto* wide = static_cast<char16_t*>(GlobalLock(unicodeBlock));
    Print("decode", MedianMs([&] { nuvo::WriteUnicodeForm(view, wide); }), text.size());
    wide[units] = 0;
    // The one pass in each form the processor runs, into the exact block.
    const struct {
        nuvo::DecoderForm form;
        const char* stage;
    } forms[] = {{nuvo::DecoderForm::kSsse3, "one pass, SSSE3"},
                 {nuvo::DecoderForm::kSse2, "one pass, SSE2"},
                 {nuvo::DecoderForm::kWordwise, "one pass, no SSE2"}};
    for (const auto& form : forms) {
        if (nuvo::CanDecodeWith(form.form)) {
            Print(form.stage,
                  MedianMs([&] { nuvo::DecodeUnicodeFormWith(form.form, view, wide, units); }),
                  text.size());
        }
    }
    // Placement's way for large text: one pass into a block of one unit per
    // byte, then the block cut to the form while locked. Whether the cut kept
    // the block where it was is printed: only then is it free.
    {
        double cutMs = 0;
        bool inPlace = true;
        const double decodeMs = MedianMs([&] {
            HGLOBAL bound = Block((text.size() + 1) * 2);
            auto* at = static_cast<char16_t*>(GlobalLock(bound));
            const std::size_t length = nuvo::DecodeUnicodeForm(view, at, text.size());
            at[length] = 0;
            const double cutStart = Now();
            inPlace = GlobalReAlloc(bound, (length + 1) * 2, 0) == bound && inPlace;
            cutMs = Now() - cutStart;
            GlobalUnlock(bound);
            GlobalFree(bound);
        });
        Print("bound: alloc, decode, cut", decodeMs, text.size());
        std::printf("%-28s %9.2f ms (%s)\n", "bound: the cut alone", cutMs,
                    inPlace ? "in place" : "NOT in place");
    }
    const int size = static_cast<int>(text.size());
    std::vector<wchar_t> system(units + 1);
    Print("system decoder, count",
          MedianMs([&] { MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0); }),
          text.size());
    Print("system decoder, convert", MedianMs([&] {
              MultiByteToWideChar(CP_UTF8, 0, text.data(), size, system.data(),
                                  static_cast<int>(units));
          }),
          text.size());
    GlobalUnlock(textBlock);
    GlobalUnlock(unicodeBlock);

    // The system's copy of each block as it takes it: once, as a copy run does.
    if (!OpenClipboard(nullptr)) {
        std::printf("the clipboard cannot be opened\n");
        return 1;
    }
    EmptyClipboard();
    double start = Now();
    SetClipboardData(CF_TEXT, textBlock);
    Print("system takes CF_TEXT", Now() - start, text.size());
    start = Now();
    SetClipboardData(CF_UNICODETEXT, unicodeBlock);
    Print("system takes CF_UNICODETEXT", Now() - start, (units + 1) * 2);
    start = Now();
    CloseClipboard();
    Print("close", Now() - start, text.size());
    return 0;
}
