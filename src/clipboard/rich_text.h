// What a copy from a browser, a word processor or a spreadsheet holds beside
// its plain text: the registered format "HTML Format" (an ASCII header of
// byte offsets, then UTF-8 HTML) and "Rich Text Format" (RTF, 7-bit text).
#pragma once

#include <optional>
#include <string_view>

namespace nuvo {

inline constexpr char kHtmlFormatName[] = "HTML Format";
inline constexpr char kRtfFormatName[] = "Rich Text Format";

enum class HtmlPart {
    kFragment,  // StartFragment to EndFragment: what was selected
    kDocument,  // StartHTML to EndHTML: the whole document around it
};

// The part of an "HTML Format" block (all its bytes), as its header's
// offsets say: they count bytes from the block's start and hold over any
// <!--StartFragment--> marker. The header is its first lines of the form
// Name:value (LF, CR LF or CR ends each; fields in any order, the first of a
// name counts); a value is a decimal number, leading zeros and blanks
// allowed. The block's HTML ends at its first zero byte, or its end: an
// offset past that but within the block is taken as that end. For the
// document, a StartHTML or EndHTML of -1 (no context) stands for the header's
// end or the HTML's. None, with nothing read past the block, when the block
// is not what its header says: an offset the part needs missing, not a
// number, negative (other than -1 where it stands for an end), beyond the
// block, or an end before its start.
std::optional<std::string_view> HtmlFormatPart(std::string_view block, HtmlPart part);

// The RTF of a "Rich Text Format" block: its bytes up to the first zero, or
// all of them.
std::string_view RtfText(std::string_view block);

}  // namespace nuvo
