#!/usr/bin/env python3
"""nuvop.exe /M, /D and /R under Wine: the HTML and RTF of a copy.

Each row places an "HTML Format" block with clipview.exe, shaped as a
browser, a word processor or a spreadsheet places it (and as faulty programs
do), and checks what /M (the selection) and /D (the whole document) write
into a pipe, byte for byte, or their report with status 1 and nothing
written. The RTF rows check /R's bytes up to the block's zero. An X11
program's HTML comes through Wine's own "HTML Format".

    rich_text_test.py --list
    rich_text_test.py --nuvo NUVO --nuvop NUVOP --clipview CLIPVIEW --launch LAUNCH CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import subprocess
import sys
from collections import namedtuple

from harness import (HTML_FIELDS, TIMEOUT, WINE_RUN, check, check_report, clipview, html_format,
                     nuvop_after_x11_copy, row_cases, run_case_main, tools, wine)

NO_HTML = "クリップボードに HTML がありません."
HTML_UNREADABLE = "クリップボードの HTML が壊れているため読み取ることができません."
HTML_NOT_DELIVERED = "クリップボードの所有者から HTML を受け取ることができません."
NO_RTF = "クリップボードに RTF がありません."
RTF_NOT_DELIVERED = "クリップボードの所有者から RTF を受け取ることができません."

BROWSER = ("<html>\r\n<body>\r\n<!--StartFragment--><p>東京 <b>😀</b> café</p><!--EndFragment-->"
           "\r\n</body>\r\n</html>").encode()
WORD = ("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\">\r\n<body lang=JA>\r\n"
        "<!--StartFragment-->\r\n<p class=MsoNormal>議事録<o:p></o:p></p>\r\n<!--EndFragment-->"
        "\r\n</body>\r\n</html>").encode()
SHEET = ("<html>\r\n<body>\r\n<table>\r\n<!--StartFragment-->\r\n<tr><td>1</td><td>日本</td></tr>"
         "\r\n<tr><td>2</td><td>🍣</td></tr>\r\n<!--EndFragment-->\r\n</table>\r\n</body>\r\n"
         "</html>").encode()

# fragment and document: the bytes /M and /D write, or None for the report.
HtmlRow = namedtuple("HtmlRow", "name block fragment document")
HTML_ROWS = [
    HtmlRow("browser", html_format(BROWSER, HTML_FIELDS + ["SourceURL:https://example.jp/a?b=1"]),
            "<p>東京 <b>😀</b> café</p>".encode(), BROWSER),
    HtmlRow("word", html_format(WORD, ["Version:1.0", "StartHTML", "EndHTML", "StartFragment",
                                       "EndFragment"]),
            "\r\n<p class=MsoNormal>議事録<o:p></o:p></p>\r\n".encode(), WORD),
    # Bare rows: only the document is a table for a converter.
    HtmlRow("spreadsheet_rows", html_format(SHEET),
            "\r\n<tr><td>1</td><td>日本</td></tr>\r\n<tr><td>2</td><td>🍣</td></tr>\r\n".encode(),
            SHEET),
    HtmlRow("no_context", html_format(b"<!--StartFragment-->x<!--EndFragment-->", context=False),
            b"x", b"<!--StartFragment-->x<!--EndFragment-->"),
    HtmlRow("lf_header_plain_digits_any_order_no_zero",
            html_format("<b><!--StartFragment-->改行<!--EndFragment--></b>".encode(),
                        ["EndFragment", "StartFragment", "Version:0.9", "EndHTML", "StartHTML"],
                        line_end=b"\n", padded=False, after=b""),
            "改行".encode(), "<b><!--StartFragment-->改行<!--EndFragment--></b>".encode()),
    # The header's offsets hold over the markers.
    HtmlRow("offsets_over_markers",
            b"Version:0.9\r\nStartHTML:74\r\nEndHTML:105\r\nStartFragment:77\r\nEndFragment:85\r\n"
            b"<p><b>x</b><!--StartFragment-->\r\n\0",
            b"<b>x</b>", b"<p><b>x</b><!--StartFragment-->"),
    HtmlRow("no_end_fragment", b"StartHTML:44\r\nEndHTML:46\r\nStartFragment:44\r\nab\0",
            None, b"ab"),
    HtmlRow("fragment_beyond_the_block",
            b"StartHTML:60\r\nEndHTML:62\r\nStartFragment:60\r\nEndFragment:99\r\nab", None, b"ab"),
    HtmlRow("end_before_start",
            b"StartHTML:62\r\nEndHTML:60\r\nStartFragment:62\r\nEndFragment:61\r\nab\0", None, None),
    HtmlRow("not_numbers",
            b"StartHTML:0x3c\r\nEndHTML:62\r\nStartFragment:\r\nEndFragment:1e3\r\nab\0", None, None),
    HtmlRow("no_header", b"<html><body>x</body></html>\0", None, None),
]


def html_row(row):
    clipview("place", "registered:HTML Format:" + row.block.hex())
    for switch, expected in (("/M", row.fragment), ("/D", row.document)):
        result = wine(tools.nuvop, switch)
        if expected is None:
            check(result.stdout == b"", f"{switch}: something written", result.stdout[:80])
            check(result.returncode == 1, f"{switch}: exit status {result.returncode}")
            check_report(result.stderr, "Exception", HTML_UNREADABLE, module="nuvop.exe")
            continue
        check(result.returncode == 0, f"{switch}: exit status {result.returncode}",
              result.stderr.decode("cp932", errors="replace"))
        check(result.stdout == expected, f"{switch}: other bytes", f"expected {expected!r}",
              f"got      {result.stdout!r}")


def switches_that_go_together():
    # /L makes CR LF LF; /U and /W change nothing; /F wins, and of the
    # others the first given.
    clipview("place", "registered:HTML Format:" + html_format(WORD).hex(),
             "registered:Rich Text Format:" + b"{\\rtf1 a\r\nb}\0".hex(), "text:" + b"t\0".hex())
    fragment = "\r\n<p class=MsoNormal>議事録<o:p></o:p></p>\r\n".encode()
    for arguments, expected in [
            (["/M", "/L"], fragment.replace(b"\r\n", b"\n")),
            (["/D", "/L"], WORD.replace(b"\r\n", b"\n")),
            (["/R", "/L"], b"{\\rtf1 a\nb}"),
            (["/M", "/U"], fragment),
            (["/W", "/M"], fragment),
            (["/M", "/Z"], fragment),
            (["/M", "/D"], fragment),
            (["/D", "/M"], WORD),
            (["/R", "/M"], b"{\\rtf1 a\r\nb}"),
            (["/M", "/F"], None)]:
        result = wine(tools.nuvop, *arguments, timeout=TIMEOUT)
        check(result.returncode == 0, f"{' '.join(arguments)}: exit status {result.returncode}",
              result.stderr.decode("cp932", errors="replace"))
        if expected is None:
            check(b"HTML Format" in result.stdout and b"Rich Text Format" in result.stdout,
                  "/M /F: no list of formats", result.stdout)
        else:
            check(result.stdout == expected, f"{' '.join(arguments)}: other bytes",
                  f"expected {expected!r}", f"got      {result.stdout!r}")


def rtf_up_to_its_zero():
    rtf = b"{\\rtf1\\ansi\\ansicpg932\\deff0 {\\fonttbl{\\f0 MS Gothic;}}\r\n\\f0 \\'93\\'8c\\'8b\\'9e\\par\r\n}"
    clipview("place", "registered:Rich Text Format:" + (rtf + b"\0\xff\xfe junk").hex())
    for arguments in (["/R"], ["/R", "/U"]):
        result = wine(tools.nuvop, *arguments)
        check(result.returncode == 0 and result.stdout == rtf,
              f"{' '.join(arguments)}: not the RTF up to its zero", result.stdout[-40:])


def absent_formats_are_reports():
    clipview("place", "text:" + b"just text\0".hex(),
             "registered:PNG:" + b"\x89PNG\r\n\x1a\n".hex())
    for arguments, message in [(["/M"], NO_HTML), (["/D"], NO_HTML), (["/R"], NO_RTF)]:
        result = wine(tools.nuvop, *arguments)
        check(result.stdout == b"", f"{arguments}: something written", result.stdout[:80])
        check(result.returncode == 1, f"{arguments}: exit status {result.returncode}")
        check_report(result.stderr, "Exception", message, module="nuvop.exe")


def promised_and_declined():
    for name, switch, message in [("HTML Format", "/M", HTML_NOT_DELIVERED),
                                  ("Rich Text Format", "/R", RTF_NOT_DELIVERED)]:
        owner = subprocess.Popen([WINE_RUN, tools.clipview, "promise-registered", name, "8"],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        try:
            check(owner.stdout.readline() == b"promised\n", "clipview did not promise")
            result = wine(tools.nuvop, switch)
            check(result.stdout == b"", f"{switch}: something written", result.stdout[:80])
            check(result.returncode == 1, f"{switch}: exit status {result.returncode}")
            check_report(result.stderr, "Exception", message, module="nuvop.exe")
        finally:
            owner.kill()
            owner.communicate(timeout=TIMEOUT)


def html_from_an_x11_program():
    html = "<p>東京 <b>x</b></p>".encode()
    back = nuvop_after_x11_copy("text/html", html, "/M")
    # Wine's block puts a line end after the program's HTML, inside the
    # fragment its header names.
    check(back.stdout.rstrip(b"\r\n") == html, "nuvop /M did not give the X11 program's HTML",
          back.stdout,
          back.stderr.decode("cp932", errors="replace"))


CASES = {
    **row_cases(HTML_ROWS, html_row),
    **{case.__name__: case for case in [switches_that_go_together, rtf_up_to_its_zero,
                                         absent_formats_are_reports, promised_and_declined,
                                         html_from_an_x11_program]},
}

if __name__ == "__main__":
    sys.exit(run_case_main(__doc__.splitlines()[0], CASES, ("nuvop",)))
