#include "command/nuvop_help_screen.h"

#include "command/help_screen.h"
#include "command/screen_writer.h"

namespace nuvo {

namespace {

// クリップボードのテキストを標準出力に書き出します。
constexpr std::string_view kNuvopTitle = "\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xCC\x83" "e\x83L\x83X\x83g\x82\xF0\x95W\x8F\x80\x8Fo\x97\xCD\x82\xC9\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xDC\x82\xB7\x81" "B";
constexpr std::string_view kNuvopUsage = " [/?]";
//  [/?]           この使い方を表示する。
constexpr std::string_view kNuvopHelp = " [/?]           \x82\xB1\x82\xCC\x8Eg\x82\xA2\x95\xFB\x82\xF0\x95\\\x8E\xA6\x82\xB7\x82\xE9\x81" "B";
//                 他のパラメータは無視する。
constexpr std::string_view kNuvopOthers = "                \x91\xBC\x82\xCC\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCD\x96\xB3\x8E\x8B\x82\xB7\x82\xE9\x81" "B";
//                 デフォルトは、クリップボードのテキストすべて
constexpr std::string_view kNuvopDefault = "                \x83" "f\x83t\x83H\x83\x8B\x83g\x82\xCD\x81" "A\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xCC\x83" "e\x83L\x83X\x83g\x82\xB7\x82\xD7\x82\xC4";
constexpr std::string_view kNuvopProductLine = "\"nuvop.exe\" for command-prompt of WindowsXP";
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
    screen.Line(kNuvopDefault);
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
