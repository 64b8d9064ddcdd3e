// The code page 932 stand-in of the native tests against the system's own
// functions, byte for byte, under the Japanese locale.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "command/text_api.h"
#include "command_cp932.h"
#include "base/ansi.h"
#include "base/ansi_win32.h"

namespace nuvo {
namespace {

std::string Hex(std::string_view bytes) {
    std::string hex;
    char digits[4];
    for (const char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(b));
        hex += digits;
    }
    return hex;
}

// Whether the system's code page knows every character of text.
bool IsAssigned(std::string_view text) {
    return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

TEST(TextRules, LocaleIsJapanese) {
    ASSERT_EQ(GetACP(), 932u) << "run with LANG=ja_JP.UTF-8";
    const LeadBytes system = SystemLeadBytes();
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(system(static_cast<char>(b)), cp932::IsLeadByte(static_cast<char>(b))) << b;
    }
}

TEST(TextRules, CharNextAgreesOnEveryPairOfBytes) {
    for (int a = 1; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const char text[3] = {static_cast<char>(a), static_cast<char>(b), '\0'};
            ASSERT_EQ(sys::NextChar(text) - text, cp932::CharNext(text) - text) << Hex({text, 2});
            ASSERT_EQ(sys::NextChar(text + 2), text + 2);
        }
    }
}

std::wstring Wide(std::string_view text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

std::wstring LowerWide(std::string_view text) {
    std::wstring wide = Wide(text);
    CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return wide;
}

// The system lower-cases through Unicode and back. So it also answers an
// unassigned or broken double-byte character with 81 45, a character that
// has two codes with the one it likes (ED 40 with FA 5C), and lower-cases the
// Roman numerals: none of which the stand-in does, and none of which can
// make a text equal to an ASCII word. Everything else must agree byte for byte.
TEST(TextRules, LowerCaseAgreesOnSingleBytesAndDoubleByteCharacters) {
    const auto lower = [](std::string text, auto function) {
        function(text.data(), text.size());
        return text;
    };
    const auto system = [](char* bytes, std::size_t size) { sys::LowerCaseBuffer(bytes, size); };
    const auto standIn = [](char* bytes, std::size_t size) { cp932::LowerCaseBuffer(bytes, size); };
    for (int a = 1; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(lower(one, system), lower(one, standIn)) << Hex(one);
        for (int b = 1; b < 256; ++b) {
            const std::string two = one + static_cast<char>(b);
            const std::string bySystem = lower(two, system);
            const std::string byStandIn = lower(two, standIn);
            if (!cp932::IsLeadByte(two[0]) && !cp932::IsLeadByte(two[1])) {
                ASSERT_EQ(Hex(bySystem), Hex(byStandIn)) << Hex(two);
            } else if (bySystem != byStandIn && IsAssigned(two)) {
                EXPECT_EQ(Wide(bySystem), LowerWide(two)) << Hex(two);
                EXPECT_EQ(LowerWide(byStandIn), LowerWide(two)) << Hex(two);
            }
        }
    }
    for (const std::string text : {"HELP", "/HeLp",
                                   "\x83"
                                   "AHELP",
                                   "\x82\x67\x82\x64\x82\x6B\x82\x6F", "\x95\\\x8E\xA6.EXE",
                                   "C:\\BIN\\BRAMIT.EXE", "\xB1\xDFZ"}) {
        EXPECT_EQ(Hex(lower(text, system)), Hex(lower(text, standIn))) << Hex(text);
    }
}

// FindSwitch compares the first one or two bytes of an argument with these.
TEST(TextRules, CaseBlindComparisonAgreesOnEveryShortText) {
    for (const std::string_view key : {"/H", "-H", "+H", "/T", "-T", "+T"}) {
        for (int a = 1; a < 256; ++a) {
            const char one[1] = {static_cast<char>(a)};
            ASSERT_EQ(sys::SameIgnoringCase({one, 1}, key), cp932::SameIgnoringCase({one, 1}, key))
                << Hex({one, 1}) << "vs " << key;
            for (int b = 1; b < 256; ++b) {
                const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
                ASSERT_EQ(sys::SameIgnoringCase({two, 2}, key),
                          cp932::SameIgnoringCase({two, 2}, key))
                    << Hex({two, 2}) << "vs " << key;
            }
        }
        EXPECT_FALSE(sys::SameIgnoringCase({}, key));
    }
}

}  // namespace
}  // namespace nuvo
