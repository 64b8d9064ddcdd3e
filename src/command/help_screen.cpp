#include "command/help_screen.h"

#include "command/screen_writer.h"

namespace nuvo {

namespace {

// The texts are Shift_JIS bytes; options and descriptions line up because
// every description starts at the 17th byte of its line.

// 標準入力をクリップボードにコピーします。
constexpr std::string_view kTitle = "\x95W\x8F\x80\x93\xFC\x97\xCD\x82\xF0\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xC9\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB7\x81" "B";
constexpr std::string_view kUsage = " [/?[?]]|[/H][/T]";
//  [/??]          より詳細な使い方を表示する。
constexpr std::string_view kMoreHelp = " [/??]          \x82\xE6\x82\xE8\x8F\xDA\x8D\xD7\x82\xC8\x8Eg\x82\xA2\x95\xFB\x82\xF0\x95\\\x8E\xA6\x82\xB7\x82\xE9\x81" "B";
//  [/?]           簡単な使い方と、バージョン、作者情報を表示する。
constexpr std::string_view kShortHelp = " [/?]           \x8A\xC8\x92P\x82\xC8\x8Eg\x82\xA2\x95\xFB\x82\xC6\x81" "A\x83o\x81[\x83W\x83\x87\x83\x93\x81" "A\x8D\xEC\x8E\xD2\x8F\xEE\x95\xF1\x82\xF0\x95\\\x8E\xA6\x82\xB7\x82\xE9\x81" "B";
//                 [-?] [+?]でも同じ処理を行い、他のパラメータは無視する。
constexpr std::string_view kOtherPrefixes = "                [-?] [+?]\x82\xC5\x82\xE0\x93\xAF\x82\xB6\x8F\x88\x97\x9D\x82\xF0\x8Ds\x82\xA2\x81" "A\x91\xBC\x82\xCC\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCD\x96\xB3\x8E\x8B\x82\xB7\x82\xE9\x81" "B";
//                 さらに詳しい説明は、"nuvo
constexpr std::string_view kDocumentStart = "                \x82\xB3\x82\xE7\x82\xC9\x8F\xDA\x82\xB5\x82\xA2\x90\xE0\x96\xBE\x82\xCD\x81" "A\"nuvo";
// .txt"参照のこと。
constexpr std::string_view kDocumentEnd = ".txt\"\x8EQ\x8F\xC6\x82\xCC\x82\xB1\x82\xC6\x81" "B";
//  [/H]           標準入力の最初の行のみをコピー。
constexpr std::string_view kHeadSwitch = " [/H]           \x95W\x8F\x80\x93\xFC\x97\xCD\x82\xCC\x8D\xC5\x8F\x89\x82\xCC\x8Ds\x82\xCC\x82\xDD\x82\xF0\x83R\x83s\x81[\x81" "B";
//  [/T]           標準入力の最後の行のみをコピー。
constexpr std::string_view kTailSwitch = " [/T]           \x95W\x8F\x80\x93\xFC\x97\xCD\x82\xCC\x8D\xC5\x8C\xE3\x82\xCC\x8Ds\x82\xCC\x82\xDD\x82\xF0\x83R\x83s\x81[\x81" "B";
//                 "/H","/T"同時指定時は"/H"有効
constexpr std::string_view kBothSwitches = "                \"/H\",\"/T\"\x93\xAF\x8E\x9E\x8Ew\x92\xE8\x8E\x9E\x82\xCD\"/H\"\x97L\x8C\xF8";
//                 デフォルトは、標準入力すべて
constexpr std::string_view kDefault = "                \x83" "f\x83t\x83H\x83\x8B\x83g\x82\xCD\x81" "A\x95W\x8F\x80\x93\xFC\x97\xCD\x82\xB7\x82\xD7\x82\xC4";

constexpr std::string_view kVersion = "1.1";
constexpr std::string_view kProductLine = "\"nuvo.exe\" for command-prompt of WindowsXP";

constexpr std::string_view kOwnName = "nuvo.exe";
constexpr std::string_view kOldName = "bramit.exe";

}  // namespace

std::string NameNotice(std::string_view path, const LeadBytes& lead) {
    return NameNotice(path, lead, kOwnName, kOldName);
}

void WriteHelpScreen(HelpRequest request, std::string_view argument0, const LeadBytes& lead,
                     OutputBuffer& out) {
    // The file name of argument 0 without its directory and extension, as
    // the usage line shows it.
    const std::string_view progName = ProgramBaseName(argument0, lead);
    const bool detailed = IsDetailed(request);
    ScreenWriter screen(out);

    screen.Line({});
    screen.Line(kTitle);
    screen.Line({});
    screen << progName;
    screen.Line(kUsage);
    screen.Line({});
    if (!detailed) {
        screen.Line(kMoreHelp);
    } else {
        screen.Line(kShortHelp);
        screen.Line(kOtherPrefixes);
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
    screen.Line({});
    screen << kProductLine;
    screen.ExtraFlush();
    screen.Line(kVersionPiece);
    if (const std::string notice = NameNotice(argument0, lead); !notice.empty()) {
        screen.Line(notice);
    }
    screen << kCopyrightStart;
    screen.ExtraFlush();
    screen.Line(kCopyrightEnd);
}

}  // namespace nuvo
