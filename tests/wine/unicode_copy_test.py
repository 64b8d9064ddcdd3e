#!/usr/bin/env python3
"""UTF-8 input under Wine: the Unicode form that nuvo.exe places beside the bytes.

Each row pipes a text into nuvo.exe, under the Japanese locale or an English
one, and reads back with clipview.exe what a CF_TEXT reader, a Unicode reader
(CF_UNICODETEXT) and CF_LOCALE get: CF_TEXT is always the bytes as placed;
well-formed UTF-8 beyond ASCII gets its own Unicode form, any other text the
one the system derives through the ANSI code page. One case takes text that
only Unicode can hold around through nuvop.exe /U.

    unicode_copy_test.py --list
    unicode_copy_test.py --nuvo NUVO --nuvop NUVOP --clipview CLIPVIEW --launch LAUNCH CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import struct
import sys
from dataclasses import dataclass
from typing import Optional

from harness import (check, check_success, clipboard_block, clipboard_formats, fill_clipboard,
                     row_cases, run_case_main, tools, wine)

ENGLISH = "en_US.UTF-8"  # ANSI code page 1252
LATIN = "C.UTF-8"        # 1252 too, under Wine's own name for it
JAPANESE = "ja_JP.UTF-8"

TOKYO_UTF8 = "東京".encode("utf-8")
NIHON_SJIS = "日本".encode("cp932")


@dataclass
class Row:
    name: str
    input: bytes
    placed: bytes          # CF_TEXT, without its zero byte
    unicode: str           # what a Unicode reader gets, up to the first zero
    own_form: bool         # whether nuvo placed CF_UNICODETEXT itself
    args: tuple = ()
    lang: Optional[str] = None   # the user's locale; None: the Japanese one
    ctype: Optional[str] = None  # the system's locale; None: as lang
    locale: int = 0x0411         # the system's locale, which CF_LOCALE names


ROWS = [
    Row("utf8_under_the_japanese_locale", "東京 café 😀\n".encode("utf-8"),
        "東京 café 😀\r\n".encode("utf-8"), "東京 café 😀\r\n", True),
    Row("utf8_under_an_english_user_locale", "한국어 ☃\n".encode("utf-8"),
        "한국어 ☃\r\n".encode("utf-8"), "한국어 ☃\r\n", True, lang=ENGLISH, ctype=JAPANESE),
    Row("utf8_under_an_english_system_locale", "東京\ncafé\n".encode("utf-8"),
        "東京\r\ncafé\r\n".encode("utf-8"), "東京\r\ncafé\r\n", True, lang=LATIN, locale=0x0409),
    # A byte-order mark (as Notepad writes it) stays in CF_TEXT only.
    Row("byte_order_mark_left_out_of_the_unicode_form", b"\xef\xbb\xbf" + TOKYO_UTF8 + b"\n",
        b"\xef\xbb\xbf" + TOKYO_UTF8 + b"\r\n", "東京\r\n", True),
    # Shift_JIS and code page 1252 text, and text of mixed encodings, are left
    # to the system, which decodes them in the system's code page.
    Row("shift_jis_left_to_the_system", NIHON_SJIS + b"\n", NIHON_SJIS + b"\r\n", "日本\r\n",
        False),
    Row("latin_text_left_to_the_system", "café\n".encode("cp1252"), "café\r\n".encode("cp1252"),
        "café\r\n", False, lang=LATIN, locale=0x0409),
    Row("mixed_text_left_to_the_system", NIHON_SJIS + b"\n" + TOKYO_UTF8 + b"\n",
        NIHON_SJIS + b"\r\n" + TOKYO_UTF8 + b"\r\n",
        (NIHON_SJIS + b"\r\n" + TOKYO_UTF8 + b"\r\n").decode("cp932", errors="replace"), False),
    # /H and /T decide on the line they place.
    Row("head_line_in_utf8", TOKYO_UTF8 + b"\n" + NIHON_SJIS + b"\n", TOKYO_UTF8, "東京", True,
        args=("/H",)),
    Row("tail_line_in_utf8", NIHON_SJIS + b"\n" + TOKYO_UTF8, TOKYO_UTF8, "東京", True,
        args=("/T",)),
    Row("head_line_in_shift_jis", NIHON_SJIS + b"\n" + TOKYO_UTF8 + b"\n", NIHON_SJIS, "日本",
        False, args=("/H",)),
]


def unicode_text():
    _, wide = clipboard_block("wide")
    return wide.decode("utf-16-le", errors="surrogatepass").split("\0")[0]


def run_row(row):
    fill_clipboard()
    result = wine(tools.nuvo, *row.args, stdin=row.input, locale=row.lang, ctype=row.ctype)
    check_success(result, row.placed)
    formats = clipboard_formats()
    # What the program placed comes first, in its order; what the system
    # derives follows.
    placed = ["CF_TEXT", "CF_UNICODETEXT", "CF_LOCALE"] if row.own_form else ["CF_TEXT",
                                                                                "CF_LOCALE"]
    check(formats[:len(placed)] == placed, f"the formats begin otherwise than {placed}", formats)
    got = unicode_text()
    check(got == row.unicode, "a Unicode reader got other text", repr(row.unicode), repr(got))
    size, locale = clipboard_block("locale")
    check(size >= 4 and struct.unpack_from("<I", locale)[0] == row.locale,
          f"CF_LOCALE is {locale.hex()}, expected the system's {row.locale:04X}")


# Hangul, an emoji, kana and a character that code page 932 lacks: none of it
# survives CF_TEXT, all of it survives UTF-8.
ROUND_TRIP = "안녕 😀 かな ä"


def round_trip_through_nuvop_u():
    """nuvop /U | nuvo gives a Unicode reader every character back, with the
    CR LF that nuvo puts after the last line; CF_TEXT holds the UTF-8 bytes."""
    result = wine(tools.clipview, "unicode", ROUND_TRIP.encode("utf-16-le").hex())
    check(result.returncode == 0, "clipview unicode failed", result.stderr)
    out = wine(tools.nuvop, "/U")
    check(out.returncode == 0 and out.stdout == ROUND_TRIP.encode("utf-8"),
          "nuvop /U wrote other bytes", out.stdout, out.stderr)
    check_success(wine(tools.nuvo, stdin=out.stdout), ROUND_TRIP.encode("utf-8") + b"\r\n")
    got = unicode_text()
    check(got == ROUND_TRIP + "\r\n", "the round trip lost characters", repr(got))


CASES = {**row_cases(ROWS, run_row), "round_trip_through_nuvop_u": round_trip_through_nuvop_u}


def main():
    return run_case_main(__doc__.splitlines()[0], CASES, ["nuvop"])


if __name__ == "__main__":
    sys.exit(main())
