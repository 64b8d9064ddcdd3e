// The usage screen, written to standard output for a help request.
#pragma once

#include <string>
#include <string_view>

#include "command/help_request.h"
#include "output/standard_output.h"
#include "base/ansi.h"

namespace nuvo {

// The file name part of path: after its last "\" or ":" that is not the
// second byte of a double-byte character ("/" is no separator), extension
// and letter case kept.
std::string_view ProgramFileName(std::string_view path, const LeadBytes& lead);

// ProgramFileName without its extension: the last "." and what follows go.
std::string_view ProgramBaseName(std::string_view path, const LeadBytes& lead);

// The same of a path in UTF-16, where no byte can be a second byte.
std::u16string_view ProgramFileName(std::u16string_view path);
std::u16string_view ProgramBaseName(std::u16string_view path);

// The line that names a program file not called nuvo.exe (in any case): the
// old-name form for bramit.exe, the other-name form for any other name; ""
// for nuvo.exe.
std::string NameNotice(std::string_view path, const LeadBytes& lead);
// The same for a program whose own file is ownName and whose former one is
// oldName ("" when it had none).
std::string NameNotice(std::string_view path, const LeadBytes& lead, std::string_view ownName,
                       std::string_view oldName);

// Writes the short or the detailed screen for the program file argument0
// to out, checking after every line end and extra flush (a refused write
// raises the input/output failure there). unicodeArgument0 is the same path
// in UTF-16, from which a console gets the program's names (none: the bytes).
void WriteHelpScreen(HelpRequest request, std::string_view argument0, const LeadBytes& lead,
                     OutputBuffer& out, std::u16string_view unicodeArgument0 = {});

}  // namespace nuvo
