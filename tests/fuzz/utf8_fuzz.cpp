// The Unicode form of a text against UTF-8 written by AppendUtf8: a text that
// gets a form is given back whole by encoding the form again (less a leading
// byte-order mark), and the UTF-8 of any well-formed UTF-16 (the input's
// bytes read as units, lone surrogates replaced) gets a form unless it is
// plain ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8_text.h"
#include "base/wide_text.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::optional<std::u16string> FormOf(std::string_view text) {
    const std::size_t length = nuvo::UnicodeFormLength(text, nuvo::AsciiLength(text));
    if (length == nuvo::kNoUnicodeForm) {
        return std::nullopt;
    }
    std::u16string form(length, u'\0');
    nuvo::WriteUnicodeForm(text, form.data());
    return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::u16string> form = FormOf(text);
    Check(nuvo::UnicodeFormLength(text) == nuvo::UnicodeFormLength(text, nuvo::AsciiLength(text)));
    if (form) {
        std::string again;
        nuvo::AppendUtf8(again, *form);
        const std::string_view mark = "\xEF\xBB\xBF";
        Check(again == (text.substr(0, 3) == mark ? text.substr(3) : text));
    }

    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    std::string utf8;
    nuvo::AppendUtf8(utf8, units);
    if (nuvo::AsciiLength(utf8) != utf8.size()) {
        std::u16string expected;
        std::string back;
        const std::optional<std::u16string> decoded = FormOf(utf8);
        Check(decoded.has_value());
        nuvo::AppendUtf8(back, *decoded);
        Check(back == (utf8.substr(0, 3) == "\xEF\xBB\xBF" ? utf8.substr(3) : utf8));
    }
    return 0;
}
