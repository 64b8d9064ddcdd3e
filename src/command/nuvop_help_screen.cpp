/*
 * Writes nuvop's usage screen as one fixed sequence of lines between the shared head and foot. It
 * takes no request, so there is no short or detailed form. Each line is flushed and checked as it
 * ends, so a write failure surfaces there rather than after the last line.
 */
#include "command/nuvop_help_screen.h"

#include "command/help_screen.h"
#include "command/screen_texts.h"
#include "command/screen_writer.h"

namespace nuvo {

using namespace screen;

namespace {

constexpr std::string_view kNuvopOwnName = "nuvop.exe";

}  // namespace

void WriteNuvopHelpScreen(std::string_view argument0, const LeadBytes& lead, OutputBuffer& out,
                          std::u16string_view unicodeArgument0) {
    ScreenWriter screen(out);
    WriteScreenHead(screen, kNuvopTitle,
                    {ProgramBaseName(argument0, lead), ProgramBaseName(unicodeArgument0)},
                    kNuvopUsage);
    screen.Line(kNuvopHelp);
    screen.Line(kNuvopOthers);
    screen.Line(kNuvopUnicode);
    screen.Line(kNuvopLf);
    screen.Line(kNuvopFormats);
    screen.Line(kNuvopPicture);
    screen.Line(kNuvopHtml);
    screen.Line(kNuvopHtmlDocument);
    screen.Line(kNuvopRtf);
    screen.Line(kNuvopOneOutput);
    screen.Line(kNuvopLfToo);
    screen.Line(kNuvopWatch);
    screen.Line(kNuvopZero);
    screen.Line(kNuvopDefault);
    screen.Line(kNuvopFiles);
    // The empty old name turns off the old-name form, so a file called bramit.exe gets the
    // other-name notice here.
    WriteScreenFoot(screen, kNuvopProductLine, NameNotice(argument0, lead, kNuvopOwnName, {}),
                    {ProgramFileName(argument0, lead), ProgramFileName(unicodeArgument0)});
}

}  // namespace nuvo
