// The HTML and RTF of a copy: the part of an "HTML Format" block that its
// header's byte offsets name, as browsers, word processors and spreadsheets
// shape it, and the blocks that another program made wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/rich_text.h"

namespace nuvo {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// How a program writes the header. Each field is a name whose offset is
// filled in, or a whole line ("Version:0.9") when it holds a colon.
struct Shape {
    std::vector<std::string> fields = {"Version:0.9", "StartHTML", "EndHTML", "StartFragment",
                                       "EndFragment"};
    std::string lineEnd = "\r\n";
    bool padded = true;         // ten digits, as most programs write them
    bool context = true;        // StartHTML and EndHTML given, not -1
    std::string after = "\0"s;  // what follows the HTML in the block
};

// An "HTML Format" block of html, whose fragment lies between the markers
// <!--StartFragment--> and <!--EndFragment-->, with the offsets of shape.
std::string HtmlFormat(std::string_view html, const Shape& shape = {}) {
    const std::size_t fragment = html.find("<!--StartFragment-->") + 20;
    const std::size_t fragmentEnd = html.find("<!--EndFragment-->");
    std::string header;
    // The header's length depends on the digits of the offsets it holds.
    for (std::size_t size = 0;; size = header.size()) {
        header.clear();
        for (const std::string& field : shape.fields) {
            if (field.find(':') != std::string::npos) {
                header += field + shape.lineEnd;
                continue;
            }
            long long value = field == "StartHTML" ? static_cast<long long>(size)
                              : field == "EndHTML" ? static_cast<long long>(size + html.size())
                              : field == "StartFragment"
                                  ? static_cast<long long>(size + fragment)
                                  : static_cast<long long>(size + fragmentEnd);
            if (!shape.context && (field == "StartHTML" || field == "EndHTML")) {
                value = -1;
            }
            char digits[32];
            std::snprintf(digits, sizeof digits, shape.padded && value >= 0 ? "%010lld" : "%lld",
                          value);
            header += field + ":" + digits + shape.lineEnd;
        }
        if (header.size() == size) {
            return header + std::string(html) + shape.after;
        }
    }
}

// A browser's copy: Japanese and an emoji, so that bytes and characters
// differ in number.
const std::string kBrowserHtml =
    "<html>\r\n<body>\r\n<!--StartFragment--><p>東京 <b>😀</b> café</p><!--EndFragment-->\r\n"
    "</body>\r\n</html>";
const std::string kWordHtml =
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\">\r\n<head><meta charset=utf-8>"
    "</head>\r\n<body lang=JA>\r\n<!--StartFragment-->\r\n<p class=MsoNormal>議事録<o:p></o:p></p>"
    "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
// A spreadsheet's fragment is bare table rows; only the document is a table.
const std::string kSheetHtml =
    "<html>\r\n<body>\r\n<table>\r\n<!--StartFragment-->\r\n<tr><td>1</td><td>日本</td></tr>\r\n"
    "<tr><td>2</td><td>🍣</td></tr>\r\n<!--EndFragment-->\r\n</table>\r\n</body>\r\n</html>";

struct HtmlCase {
    const char* name;
    std::string block;
    std::optional<std::string> fragment;  // none: the block is refused
    std::optional<std::string> document;
};

void PrintTo(const HtmlCase& c, std::ostream* os) { *os << c.name; }

const std::vector<HtmlCase>& HtmlCases() {
    static const std::vector<HtmlCase> cases = {
        {"browser",
         HtmlFormat(kBrowserHtml,
                    {.fields = {"Version:0.9", "StartHTML", "EndHTML", "StartFragment",
                                "EndFragment", "SourceURL:https://example.jp/a?b=1"}}),
         "<p>東京 <b>😀</b> café</p>", kBrowserHtml},
        {"word_with_a_selection",
         HtmlFormat(kWordHtml, {.fields = {"Version:1.0", "StartHTML", "EndHTML", "StartFragment",
                                           "EndFragment", "StartSelection", "EndSelection"}}),
         "\r\n<p class=MsoNormal>議事録<o:p></o:p></p>\r\n", kWordHtml},
        {"spreadsheet_rows", HtmlFormat(kSheetHtml),
         "\r\n<tr><td>1</td><td>日本</td></tr>\r\n<tr><td>2</td><td>🍣</td></tr>\r\n", kSheetHtml},
        // No context: the document is what follows the header.
        {"no_context",
         HtmlFormat("<!--StartFragment-->x &amp; y<!--EndFragment-->", {.context = false}),
         "x &amp; y", "<!--StartFragment-->x &amp; y<!--EndFragment-->"},
        {"lf_header_plain_digits_any_order_no_zero",
         HtmlFormat("<b><!--StartFragment-->改行<!--EndFragment--></b>",
                    {.fields = {"EndFragment", "StartFragment", "Version:0.9", "EndHTML",
                                "StartHTML"},
                     .lineEnd = "\n",
                     .padded = false,
                     .after = ""}),
         "改行", "<b><!--StartFragment-->改行<!--EndFragment--></b>"},
        {"cr_header", HtmlFormat("<!--StartFragment-->a<!--EndFragment-->", {.lineEnd = "\r"}), "a",
         "<!--StartFragment-->a<!--EndFragment-->"},
        // The header's offsets hold where the markers say otherwise.
        {"offsets_over_markers",
         "Version:0.9\r\nStartHTML:74\r\nEndHTML:105\r\nStartFragment:77\r\nEndFragment:85\r\n"
         "<p><b>x</b><!--StartFragment-->\r\n",
         "<b>x</b>", "<p><b>x</b><!--StartFragment-->"},
        // Blocks are often larger than their HTML: offsets that count the
        // zero, or a block's rounding, end at the HTML's end.
        {"end_counts_the_zero",
         "StartHTML:60\r\nEndHTML:63\r\nStartFragment:60\r\nEndFragment:63\r\nab\0\0\0\0"s, "ab",
         "ab"},
        {"blanks_around_numbers",
         "StartHTML: 69\t\r\nEndHTML:   71\r\nStartFragment:+69\r\nEndFragment:0071 \r\nab"s, "ab",
         "ab"},
        {"first_of_a_name_counts",
         "StartFragment:77\r\nEndFragment:78\r\nStartFragment:0\r\nStartHTML:77\r\nEndHTML:79\r\n"
         "ab",
         "a", "ab"},
        {"empty_fragment", "StartFragment:60\r\nEndFragment:60\r\nStartHTML:60\r\nEndHTML:60\r\n",
         "", ""},
        // Each of a part's own offsets missing or wrong refuses that part alone.
        {"no_end_fragment", "StartHTML:44\r\nEndHTML:46\r\nStartFragment:44\r\nab", std::nullopt,
         "ab"},
        {"no_start_html", "EndHTML:48\r\nStartFragment:46\r\nEndFragment:48\r\nab", "ab",
         std::nullopt},
        {"fragment_beyond_the_block",
         "StartHTML:60\r\nEndHTML:62\r\nStartFragment:60\r\nEndFragment:63\r\nab", std::nullopt,
         "ab"},
        {"end_before_start",
         "StartHTML:62\r\nEndHTML:60\r\nStartFragment:62\r\nEndFragment:61\r\nab", std::nullopt,
         std::nullopt},
        {"not_numbers", "StartHTML:0x3c\r\nEndHTML:62\r\nStartFragment:\r\nEndFragment:1e3\r\nab",
         std::nullopt, std::nullopt},
        {"fragment_of_no_context",
         "StartHTML:-1\r\nEndHTML:-1\r\nStartFragment:-1\r\nEndFragment:-1\r\nab", std::nullopt,
         "ab"},
        {"other_negatives",
         "StartHTML:-2\r\nEndHTML:62\r\nStartFragment:-0\r\nEndFragment:-5\r\nab", std::nullopt,
         std::nullopt},
        {"numbers_beyond_any_block",
         "StartHTML:99999999999999999999999\r\nEndHTML:18446744073709551617\r\n"
         "StartFragment:4294967296\r\nEndFragment:4294967297\r\nab",
         std::nullopt, std::nullopt},
        // A field's line cut by the block's zero is not a field.
        {"header_cut_by_the_zero", "StartFragment:0\r\nEndFragment:1\0StartHTML:0\r\nEndHTML:1"s,
         "S", std::nullopt},
        {"no_header", "<html><body>x</body></html>", std::nullopt, std::nullopt},
        {"empty_block", "", std::nullopt, std::nullopt},
    };
    return cases;
}

class HtmlParts : public testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlParts, WritesWhatTheHeaderSaysOrRefuses) {
    const HtmlCase& c = GetParam();
    // The sanitizers see a read past the block's end.
    const std::vector<char> block(c.block.begin(), c.block.end());
    const std::string_view bytes(block.data(), block.size());
    for (const auto& [part, expected] :
         {std::pair{HtmlPart::kFragment, c.fragment}, std::pair{HtmlPart::kDocument, c.document}}) {
        const std::optional<std::string_view> got = HtmlFormatPart(bytes, part);
        ASSERT_EQ(got.has_value(), expected.has_value())
            << (part == HtmlPart::kFragment ? "fragment" : "document");
        if (got) {
            EXPECT_EQ(std::string(*got), *expected)
                << (part == HtmlPart::kFragment ? "fragment" : "document");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HtmlParts, testing::ValuesIn(HtmlCases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RtfText, EndsAtTheFirstZeroOrTheBlock) {
    const struct {
        std::string_view block;
        std::string_view rtf;
    } table[] = {
        {"{\\rtf1\\ansi\\ansicpg932 \\'93\\'8c\\'8b\\'9e}\0\0\0"sv,
         "{\\rtf1\\ansi\\ansicpg932 \\'93\\'8c\\'8b\\'9e}"sv},
        {"{\\rtf1 a\r\nb}"sv, "{\\rtf1 a\r\nb}"sv},
        {"\0{\\rtf1}"sv, ""sv},
        {""sv, ""sv},
    };
    for (const auto& row : table) {
        EXPECT_EQ(RtfText(row.block), row.rtf);
    }
}

}  // namespace
}  // namespace nuvo
