#include "command/nuvop_help_screen.h"

#include "command/help_screen.h"
#include "command/screen_texts.h"
#include "command/screen_writer.h"

namespace nuvo {

using namespace screen;

namespace {

constexpr std::string_view kNuvopOwnName = "nuvop.exe";

}  // namespace

void WriteNuvopHelpScreen(std::string_view argument0, const LeadBytes& lead, OutputBuffer& out) {
    ScreenWriter screen(out);
    screen.Line({});
    screen.Line(kNuvopTitle);
    screen.Line({});
    screen << ProgramBaseName(argument0, lead);
    screen.Line(kNuvopUsage);
    screen.Line({});
    screen.Line(kNuvopHelp);
    screen.Line(kNuvopOthers);
    screen.Line(kNuvopUnicode);
    screen.Line(kNuvopLf);
    screen.Line(kNuvopFormats);
    screen.Line(kNuvopDefault);
    screen.Line(kNuvopFiles);
    screen.Line({});
    screen << kNuvopProductLine;
    screen.ExtraFlush();
    screen.Line(kVersionPiece);
    if (const std::string notice = NameNotice(argument0, lead, kNuvopOwnName, {});
        !notice.empty()) {
        screen.Line(notice);
    }
    screen << kCopyrightStart;
    screen.ExtraFlush();
    screen.Line(kCopyrightEnd);
}

}  // namespace nuvo
