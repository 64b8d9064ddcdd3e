// decoder_check: nuvo's UTF-8 decoder, in every form this processor runs,
// against the system's (MultiByteToWideChar, CP_UTF8, MB_ERR_INVALID_CHARS)
// over a table of hard cases, each at every place of a sixteen-byte block
// and amid runs of ASCII, of two-byte and of three-byte characters. Where
// the system takes a text, nuvo gives the same units; where it refuses one,
// nuvo gives no form. Plain ASCII (which has no form by rule) and a leading
// byte-order mark (which nuvo drops and the system keeps) are left aside:
// every text here has a character beyond ASCII, and none starts with a mark.
// Prints each disagreement and "<cases> cases, <n> disagree"; exits 1 when
// any does.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8_text.h"

namespace {

// What the system makes of text: its units, or false where it refuses it.
bool SystemForm(const std::string& text, std::u16string& units) {
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    units.assign(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size,
                        reinterpret_cast<wchar_t*>(units.data()), length);
    return true;
}

std::string Hex(std::string_view bytes) {
    std::string hex;
    char digits[4];
    for (const char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

// The sequences that sit on the edges of the rules: each lead byte with the
// second bytes at the ends of its ranges, cut off or not, and the characters
// at the ends of each length.
std::vector<std::string> HardCases() {
    std::vector<std::string> cases = {
        "\xC2\x80",
        "\xDF\xBF",
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\xA0\x80",
        "\xE0\x9F\xBF",
        "\xED\x9F\xBF",
        "\xED\xA0\x80",
        "\xED\xBF\xBF",
        "\xEE\x80\x80",
        "\xEF\xBF\xBF",
        "\xEF\xBB\xBF",
        "\xF0\x90\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFF",
        "\x80",
        "\xBF",
        "\xE6\x9D",
        "\xE6",
        "\xF0\x9F\x98",
        "\xE6\x9D\xB1\xB1",
        "\xC3\xA9\xA9",
        "\xE6\x41\xB1",
        "\xE6\x9D\x41",
        "\xF0\x9F\x41\x80",
        "\xF0\x9F\x98\x41",
    };
    const unsigned char seconds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                                     0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (const unsigned char second : seconds) {
            std::string sequence = {static_cast<char>(lead), static_cast<char>(second)};
            cases.push_back(sequence);
            cases.push_back(sequence + "\x80");
            cases.push_back(sequence + "\xBF\x80");
        }
    }
    return cases;
}

}  // namespace

int main() {
    const std::string runs[] = {"abcdefghijklmnopqrstuvwxyz0123456789",
                                "\xC3\xA9\xC3\xA8\xC3\xA0\xC3\xB6\xC3\xBC\xC3\xA7\xC3\xB1\xC3\xA5",
                                "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\x82\xE3\x82\xA2\xE6\xBC\xA2"
                                "\xE5\xAD\x97\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\x82\xE3\x82\xA2"};
    const nuvo::DecoderForm forms[] = {nuvo::DecoderForm::kWordwise, nuvo::DecoderForm::kSse2,
                                       nuvo::DecoderForm::kSsse3};
    long cases = 0;
    long disagree = 0;
    for (const std::string& hard : HardCases()) {
        for (const std::string& run : runs) {
            for (std::size_t lead = 0; lead < 16; ++lead) {
                const std::string text = std::string(lead, 'a') + run + hard + run;
                std::u16string system;
                const bool taken = SystemForm(text, system);
                for (const nuvo::DecoderForm form : forms) {
                    if (!nuvo::CanDecodeWith(form)) {
                        continue;
                    }
                    ++cases;
                    std::u16string units(text.size(), u'\0');
                    const std::size_t length =
                        nuvo::DecodeUnicodeFormWith(form, text, units.data(), units.size());
                    const bool same =
                        taken ? length == system.size() && units.compare(0, length, system) == 0
                              : length == nuvo::kNoUnicodeForm;
                    if (!same) {
                        ++disagree;
                        std::printf("form %d disagrees (system %s): %s\n", static_cast<int>(form),
                                    taken ? "takes it" : "refuses it", Hex(text).c_str());
                    }
                }
            }
        }
    }
    std::printf("%ld cases, %ld disagree\n", cases, disagree);
    return disagree == 0 ? 0 : 1;
}
