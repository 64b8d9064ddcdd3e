// nuvop's usage screen, written to standard output for a help request.
#pragma once

#include <string_view>

#include "base/ansi.h"
#include "output/standard_output.h"

namespace nuvo {

// nuvop's one screen, for every help request, written as WriteHelpScreen
// writes nuvo's: a title, the usage line, its switches, the version and
// copyright lines, and the other-name notice when the program file is not
// called nuvop.exe.
void WriteNuvopHelpScreen(std::string_view argument0, const LeadBytes& lead, OutputBuffer& out,
                          std::u16string_view unicodeArgument0 = {});

}  // namespace nuvo
