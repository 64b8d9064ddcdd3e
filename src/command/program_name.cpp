/*
 * Cuts the file name and base name out of a program's path and words the notice for a renamed
 * program. The byte versions need the lead bytes to tell separators from trail bytes; the UTF-16
 * versions search directly. NameNotice compares lower-cased copies but quotes the name in its own
 * case.
 */
#include "command/help_screen.h"

#include "command/command_line.h"
#include "command/screen_writer.h"

namespace nuvo {

namespace {

constexpr std::string_view kNoticeStart = kNameNoticeStart;
constexpr std::string_view kOldNameEnd = "\" was old name )";
constexpr std::string_view kOtherNameEnd = "\" is not original name )";

}  // namespace

std::string_view ProgramFileName(std::string_view path, const LeadBytes& lead) {
    return FileNamePart(path, "\\:", lead);
}

std::string_view ProgramBaseName(std::string_view path, const LeadBytes& lead) {
    // A trail byte is never "." (they start at 0x40), so the last one found is real.
    const std::string_view name = ProgramFileName(path, lead);
    // Without a dot, rfind gives npos and the whole name stays; a.b.exe becomes a.b.
    return name.substr(0, name.rfind('.'));
}

std::u16string_view ProgramFileName(std::u16string_view path) {
    const std::size_t separator = path.find_last_of(u"\\:");
    return separator == path.npos ? path : path.substr(separator + 1);
}

std::u16string_view ProgramBaseName(std::u16string_view path) {
    const std::u16string_view name = ProgramFileName(path);
    return name.substr(0, name.rfind(u'.'));
}

std::string NameNotice(std::string_view path, const LeadBytes& lead, std::string_view ownName,
                       std::string_view oldName) {
    const std::string_view name = ProgramFileName(path, lead);
    const std::string lower = LowerCaseBytes(name);
    std::string_view end;
    if (!oldName.empty() && lower == LowerCaseBytes(oldName)) {
        end = kOldNameEnd;
    } else if (lower != LowerCaseBytes(ownName)) {
        end = kOtherNameEnd;
    } else {
        return {};
    }
    // WriteScreenFoot recognizes the notice by this start followed by the name, so keep that
    // order. Foo.exe gives ( "Foo.exe" is not original name ).
    std::string notice(kNoticeStart);
    notice += name;
    notice += end;
    return notice;
}

}  // namespace nuvo
