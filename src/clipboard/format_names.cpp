/*
 * Builds one line of text for a clipboard format number by searching a fixed table; a number found
 * there takes the table's name even when the caller passes a registered one.
 */
#include "clipboard/format_names.h"

namespace nuvo {

namespace {

struct StandardFormat {
    unsigned format;
    std::string_view name;
};

// Windows' own formats, as winuser.h names them.
constexpr StandardFormat kStandardFormats[] = {
    {1, "CF_TEXT"},
    {2, "CF_BITMAP"},
    {3, "CF_METAFILEPICT"},
    {4, "CF_SYLK"},
    {5, "CF_DIF"},
    {6, "CF_TIFF"},
    {7, "CF_OEMTEXT"},
    {8, "CF_DIB"},
    {9, "CF_PALETTE"},
    {10, "CF_PENDATA"},
    {11, "CF_RIFF"},
    {12, "CF_WAVE"},
    {13, "CF_UNICODETEXT"},
    {14, "CF_ENHMETAFILE"},
    {15, "CF_HDROP"},
    {16, "CF_LOCALE"},
    {17, "CF_DIBV5"},
    {0x0080, "CF_OWNERDISPLAY"},
    {0x0081, "CF_DSPTEXT"},
    {0x0082, "CF_DSPBITMAP"},
    {0x0083, "CF_DSPMETAFILEPICT"},
    {0x008E, "CF_DSPENHMETAFILE"},
};

}  // namespace

std::string_view StandardFormatName(unsigned format) {
    for (const StandardFormat& standard : kStandardFormats) {
        if (standard.format == format) {
            return standard.name;
        }
    }
    return {};
}

std::u16string FormatLine(unsigned format, std::u16string_view registeredName) {
    std::u16string line;
    // Digits come out lowest first, so each goes in at the front: 13 gives "3", then "13". The
    // empty test lets 0 still yield one digit.
    for (unsigned rest = format; line.empty() || rest != 0; rest /= 10) {
        line.insert(line.begin(), static_cast<char16_t>(u'0' + rest % 10));
    }
    const std::string_view standard = StandardFormatName(format);
    if (!standard.empty()) {
        line += u' ';
        // Widens each char to a UTF-16 unit, which is right only because the table's names are
        // plain ASCII.
        line.append(standard.begin(), standard.end());
    } else if (!registeredName.empty()) {
        line += u' ';
        line += registeredName;
    }
    return line;
}

}  // namespace nuvo
