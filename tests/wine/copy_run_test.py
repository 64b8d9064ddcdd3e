#!/usr/bin/env python3
"""Black-box tests of the copy run: the real nuvo.exe under Wine.

Each case feeds nuvo.exe its standard input the way a console user would (a
pipe, empty input, a large input) and then checks the exit status, the bytes
on standard output and standard error, and what the clipboard holds
afterwards, read by clipview.exe in a later process or by an X11 client. The
faults of the copy run (a held clipboard, closed or missing streams) are rows
of fault_test.py.

    copy_run_test.py --list
    copy_run_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import struct
import sys
from dataclasses import dataclass

from harness import (check, check_placed, check_success, clipboard_block, clipboard_formats,
                     clipboard_owner, fill_clipboard, poll, run_case_main, tools, wine,
                     x11_clipboard_text)

# Input with ASCII, a Shift_JIS word (日本語), both line ends and no final one.
MIXED_INPUT = b"abc\n" + "日本語".encode("cp932") + b"\r\nx"
MIXED_TEXT = b"abc\r\n" + "日本語".encode("cp932") + b"\r\nx\r\n"

# What the system may offer besides a placed CF_TEXT, derived from it.
SYNTHESISED_FROM_TEXT = {"CF_OEMTEXT", "CF_UNICODETEXT", "CF_LOCALE"}


# --- cases ---------------------------------------------------------------

def whole_copy_ascii_and_shift_jis():
    fill_clipboard()
    check_success(wine(tools.nuvo, stdin=MIXED_INPUT), MIXED_TEXT)


def pipe_bytes_pass_unchanged():
    # NUL stays, a lone CR goes, CR CR LF ends one line, Ctrl+Z ends the input.
    check_success(wine(tools.nuvo, stdin=b"a\0b\rc\r\r\nd\x1ae\n"), b"a\0bc\r\nd\r\n")


def large_input_over_many_reads():
    lines = [b"%06d \x93\xfa\x96\x7b" % i + (b"\r\n" if i % 3 else b"\n") for i in range(200000)]
    text = b"".join(line.rstrip(b"\r\n") + b"\r\n" for line in lines)
    check_success(wine(tools.nuvo, stdin=b"".join(lines)), text)


def empty_input():
    fill_clipboard()
    check_success(wine(tools.nuvo, stdin=b""), b"\r\n")


def content_outlives_the_run():
    check_success(wine(tools.nuvo, stdin=b"still here\n"), b"still here\r\n")
    # The text must stay once nuvo.exe's owner window is gone with its process:
    # data only promised to the system, not handed over, would go with it.
    # The server clears the owner when it has cleaned up after the process.
    owner = poll(clipboard_owner, lambda owner: owner is None, 30)
    check(owner is None, f"process {owner} still owns the clipboard after nuvo.exe ended")
    check_placed(b"still here\r\n")


def earlier_formats_gone():
    fill_clipboard()
    check_success(wine(tools.nuvo, stdin=b"new\n"), b"new\r\n")
    formats = clipboard_formats()
    check(formats[:1] == ["CF_TEXT"], "CF_TEXT is not the first format", formats)
    check(set(formats) - {"CF_TEXT"} <= SYNTHESISED_FROM_TEXT,
          "formats beyond CF_TEXT and those derived from it", formats)


def x11_client_reads_copy():
    check_success(wine(tools.nuvo, stdin=MIXED_INPUT), MIXED_TEXT)
    expected = MIXED_TEXT.decode("cp932").replace("\r\n", "\n").encode("utf-8")
    # Wine's desktop process offers the new text to X11 once it has seen the
    # change, which may be a moment after nuvo.exe has ended.
    status, text, stderr = poll(x11_clipboard_text, lambda read: read[:2] == (0, expected), 10)
    check(status == 0, "xclip failed", stderr)
    check(text == expected, "X11 client read other text", expected, text)


@dataclass
class LocaleRow:
    name: str
    lang: str          # the user's locale; None: the Japanese one
    ctype: str         # the system's locale and code pages; None: as lang
    text: str          # typed in the system's ANSI code page
    code_page: str
    locale: int        # the system's locale, which CF_LOCALE must name


LOCALE_ROWS = [
    # The user's locale (and under Windows the keyboard's language) has another
    # code page than the bytes: without CF_LOCALE the system would stamp its
    # own, and Unicode readers would get the bytes decoded as code page 1252.
    LocaleRow("unicode_readers_get_japanese_under_an_english_user_locale", "en_US.UTF-8",
              "ja_JP.UTF-8", "東京\r\n", "cp932", 0x0411),
    LocaleRow("unicode_readers_get_japanese_under_the_japanese_locale", None, None,
              "東京\r\n", "cp932", 0x0411),
    LocaleRow("unicode_readers_get_latin_text_under_a_latin_locale", "C.UTF-8", None,
              "café\r\n", "cp1252", 0x0409),
]


def locale_case(row):
    def run():
        fill_clipboard()
        data = row.text.encode(row.code_page)
        check_success(wine(tools.nuvo, stdin=data, locale=row.lang, ctype=row.ctype), data)
        # Read by another program, under the Japanese locale whatever the row.
        _, wide = clipboard_block("wide")
        got = wide.decode("utf-16-le").split("\0")[0]
        check(got == row.text, "a Unicode reader got other text", repr(row.text), repr(got))
        size, locale = clipboard_block("locale")
        check(size >= 4 and struct.unpack_from("<I", locale)[0] == row.locale,
              f"CF_LOCALE is {locale.hex()}, expected the system's {row.locale:04X}")
    run.__name__ = row.name
    return run


CASES = {case.__name__: case for case in [
    whole_copy_ascii_and_shift_jis,
    pipe_bytes_pass_unchanged,
    large_input_over_many_reads,
    empty_input,
    content_outlives_the_run,
    earlier_formats_gone,
    x11_client_reads_copy,
    *(locale_case(row) for row in LOCALE_ROWS),
]}


def main():
    return run_case_main(__doc__.splitlines()[0], CASES)


if __name__ == "__main__":
    sys.exit(main())
