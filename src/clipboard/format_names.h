// How a clipboard format is named in the list of the clipboard's formats.
#pragma once

#include <string>
#include <string_view>

namespace nuvo {

// The name of a format that Windows defines (CF_TEXT, CF_HDROP, ...); empty
// for any other number.
std::string_view StandardFormatName(unsigned format);

// The formats that programs register by name take numbers from here up.
inline constexpr unsigned kFirstRegisteredFormat = 0xC000;

// The line of the list for format, without its line end: its number in
// decimal, a space and its name, the standard name for a standard format,
// registeredName for any other. A format without a name (a private or GDI
// object format, or a name the system cannot give) is its number alone.
std::u16string FormatLine(unsigned format, std::u16string_view registeredName);

}  // namespace nuvo
