// The Unicode form of a text against UTF-8 written by AppendUtf8: a text that
// gets a form is given back whole by encoding the form again (less a leading
// byte-order mark), and the UTF-8 of any well-formed UTF-16 (the input's
// bytes read as units, lone surrogates replaced) gets a form unless it is
// plain ASCII. The one-pass decoders, with room for the bytes or for the form
// alone, decide as the two passes do and give the same units.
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

// Both one-pass decoders against the two passes' form.
void CheckOnePass(std::string_view text, const std::optional<std::u16string>& form) {
    using nuvo::DecoderForm;
    for (const DecoderForm decoder :
         {DecoderForm::kWordwise, DecoderForm::kSse2, DecoderForm::kSsse3}) {
        if (!nuvo::CanDecodeWith(decoder)) {
            continue;
        }
        const auto decode = [decoder](std::string_view bytes, char16_t* out, std::size_t room) {
            return nuvo::DecodeUnicodeFormWith(decoder, bytes, out, room);
        };
        std::u16string out(text.size() + 1, u'\xEEEE');
        const std::size_t length = decode(text, out.data(), text.size());
        Check(out[text.size()] == u'\xEEEE');
        if (!form) {
            Check(length == nuvo::kNoUnicodeForm);
            continue;
        }
        Check(length == form->size() && out.compare(0, length, *form) == 0);
        std::u16string exact(form->size() + 1, u'\xEEEE');
        Check(decode(text, exact.data(), form->size()) == form->size());
        Check(exact.compare(0, form->size(), *form) == 0 && exact.back() == u'\xEEEE');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::u16string> form = FormOf(text);
    Check(nuvo::UnicodeFormLength(text) == nuvo::UnicodeFormLength(text, nuvo::AsciiLength(text)));
    CheckOnePass(text, form);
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
        CheckOnePass(utf8, decoded);
        nuvo::AppendUtf8(back, *decoded);
        Check(back == (utf8.substr(0, 3) == "\xEF\xBB\xBF" ? utf8.substr(3) : utf8));
    }
    return 0;
}
