/*
 * Puts together the short or detailed usage screen line by line through a ScreenWriter over the
 * caller's buffer. Title, usage line and closing lines come from the shared head and foot; the
 * request decides which lines stand between them. The program's names are passed both as bytes and
 * in UTF-16.
 */
#include "command/help_screen.h"

#include "command/screen_texts.h"
#include "command/screen_writer.h"

namespace nuvo {

// The lines' Shift_JIS bytes, written by the build from screen_texts.txt.
using namespace screen;

namespace {

constexpr std::string_view kOwnName = "nuvo.exe";
constexpr std::string_view kOldName = "bramit.exe";

}  // namespace

std::string NameNotice(std::string_view path, const LeadBytes& lead) {
    return NameNotice(path, lead, kOwnName, kOldName);
}

void WriteHelpScreen(HelpRequest request, std::string_view argument0, const LeadBytes& lead,
                     OutputBuffer& out, std::u16string_view unicodeArgument0) {
    // The file name of argument 0 without its directory and extension, as
    // the usage line shows it.
    const ScreenName progName = {ProgramBaseName(argument0, lead),
                                 ProgramBaseName(unicodeArgument0)};
    const bool detailed = IsDetailed(request);
    ScreenWriter screen(out);

    WriteScreenHead(screen, kTitle, progName, kUsage);
    if (!detailed) {
        screen.Line(kMoreHelp);
    } else {
        screen.Line(kShortHelp);
        screen.Line(kOtherPrefixes);
        // Joins the first and third characters of kVersion, so a version text of 1.4 would give
        // 14. The line stays open until kDocumentEnd.
        screen << kDocumentStart << kVersion.substr(0, 1) << kVersion.substr(2, 1);
        screen.Line(kDocumentEnd);
        screen.Line({});
    }
    screen.Line(kHeadSwitch);
    screen.Line(kTailSwitch);
    if (detailed) {
        screen.Line(kBothSwitches);
    }
    screen.Line(kDefault);
    // The file name must be the one quoted in the notice: WriteScreenFoot looks for it there to
    // replace it with the UTF-16 form.
    WriteScreenFoot(screen, kProductLine, NameNotice(argument0, lead),
                    {ProgramFileName(argument0, lead), ProgramFileName(unicodeArgument0)});
}

}  // namespace nuvo
