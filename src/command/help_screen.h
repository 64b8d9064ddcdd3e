// The usage screen, written to standard output for a help request.
#pragma once

#include <string>
#include <string_view>

#include "command/help_request.h"
#include "command/standard_output.h"
#include "nuvo/ansi.h"

namespace nuvo {

// The file name of argument 0 without its directory and extension, as the
// usage line shows it; set when the screen starts.
extern std::string ProgName;

// The file name part of path: after its last "\" or ":" that is not the
// second byte of a double-byte character ("/" is no separator), extension
// and letter case kept.
std::string_view ProgramFileName(std::string_view path, const LeadBytes& lead);

// ProgramFileName without its extension: the last "." and what follows go.
std::string_view ProgramBaseName(std::string_view path, const LeadBytes& lead);

// The line that names a program file not called nuvo.exe (in any case): the
// old-name form for bramit.exe, the other-name form for any other name; ""
// for nuvo.exe.
std::string NameNotice(std::string_view path, const LeadBytes& lead);

// Sets ProgName from argument0 and writes the short or the detailed screen
// to out, checking after every line end and extra flush (a refused write
// raises the input/output failure there).
void WriteHelpScreen(HelpRequest request, std::string_view argument0, const LeadBytes& lead,
                     OutputBuffer& out);

// Writes the screen for request to standard output and ends the run with
// status 0.
[[noreturn]] void ShowHelpScreen(HelpRequest request);

}  // namespace nuvo
