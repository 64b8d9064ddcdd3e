#!/usr/bin/env python3
"""nuvop.exe /P under Wine: the clipboard's picture as a PNG file.

Each row places a picture with clipview.exe (a DIB of a few pixels of known
colours and alpha, or a program's own PNG) and reads back what nuvop /P
writes into a pipe, decoded here by a PNG reader of the test's own (zlib
and the five row filters), independent of the program's writer. Pictures
that cannot be read, no picture at all, and a console as standard output
are reports with status 1 and nothing written.

    picture_test.py --list
    picture_test.py --nuvo NUVO --nuvop NUVOP --clipview CLIPVIEW --launch LAUNCH CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import os
import struct
import subprocess
import sys
import zlib

from harness import (SESSION, TIMEOUT, check, check_report, clipboard_formats, clipboard_text,
                     clipview, nuvop_after_x11_copy, run_case_main, tools, wine)

NO_PICTURE = "クリップボードに画像がありません."
UNREADABLE = "クリップボードの画像を読み取ることができません."
UNDECODABLE = "パイプで渡された画像を読み込むことができません."


def header(size, width, height, bits, compression, used=0, masks=()):
    h = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, 0, 2835, 2835,
                    used, 0)
    for m in masks:
        h += struct.pack("<I", m)
    return h.ljust(size, b"\0")


def read_png(data):
    """(width, height, RGBA bytes top row first) of a PNG; checks every CRC."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature", data[:16])
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        name, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        check(zlib.crc32(name + body) == crc, f"bad CRC of {name!r}")
        if name == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            check(depth == 8 and kind in (2, 6), f"depth {depth}, colour type {kind}")
        elif name == b"IDAT":
            idat += body
        elif name == b"IEND":
            check(at + 12 + length == len(data), "bytes after IEND")
        at += 12 + length
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind_of, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind_of == 1:
                row[i] = (row[i] + a) & 255
            elif kind_of == 2:
                row[i] = (row[i] + b) & 255
            elif kind_of == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind_of == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    rgba = bytearray()
    for row in rows:
        for x in range(width):
            px = row[x * channels:(x + 1) * channels]
            rgba += px + (b"\xff" if channels == 3 else b"")
    return width, height, bytes(rgba)


OPAQUE = bytes([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255])


def with_alpha(pixels, alpha):
    return bytes(b if i % 4 != 3 else alpha for i, b in enumerate(pixels))


def rows32(alpha, top_down=False):
    top = bytes([0, 0, 255, alpha, 0, 255, 0, alpha])
    bottom = bytes([255, 0, 0, alpha, 30, 20, 10, alpha])
    return top + bottom if top_down else bottom + top


ROWS24 = bytes([255, 0, 0, 30, 20, 10, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0])

# name, clipview item, (width, height, RGBA) expected
PICTURES = [
    ("dib_24_bit_bottom_up", "dib:" + (header(40, 2, 2, 24, 0) + ROWS24).hex(), (2, 2, OPAQUE)),
    ("dib_32_bit_alpha_zero_is_opaque", "dib:" + (header(40, 2, 2, 32, 0) + rows32(0)).hex(),
     (2, 2, OPAQUE)),
    ("dib_32_bit_top_down_straight_alpha",
     "dib:" + (header(40, 2, -2, 32, 0) + rows32(128, True)).hex(), (2, 2, with_alpha(OPAQUE, 128))),
    ("dib_bit_fields_after_the_header",
     "dib:" + (header(40, 2, 2, 32, 3) + struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)
               + rows32(0x55)).hex(), (2, 2, OPAQUE)),
    ("dibv5_with_alpha",
     "dibv5:" + (header(124, 2, 2, 32, 3, 0, (0xFF0000, 0xFF00, 0xFF, 0xFF000000))
                 + rows32(64)).hex(), (2, 2, with_alpha(OPAQUE, 64))),
    ("dib_16_bit_555",
     "dib:" + (header(40, 2, 1, 16, 0) + struct.pack("<HH", 0x7C00, 0x03E0)).hex(),
     (2, 1, bytes([255, 0, 0, 255, 0, 255, 0, 255]))),
    ("dib_8_bit_palette",
     "dib:" + (header(40, 2, 1, 8, 0, 2) + bytes([0, 0, 255, 0, 255, 0, 0, 0])
               + bytes([1, 0, 0, 0])).hex(), (2, 1, bytes([0, 0, 255, 255, 255, 0, 0, 255]))),
]


def picture_written_as_png(name, item, expected):
    clipview("place", item)
    result = wine(tools.nuvop, "/P")
    check(result.returncode == 0, f"{name}: exit status {result.returncode}",
          result.stderr.decode("cp932", errors="replace"))
    check(read_png(result.stdout) == expected, f"{name}: other pixels",
          f"expected {expected}", f"got      {read_png(result.stdout)}")
    # /U and /L do not apply to a picture: the same bytes.
    for arguments in (["/P", "/U"], ["/P", "/L"], ["/W", "/P"]):
        again = wine(tools.nuvop, *arguments)
        check(again.returncode == 0 and again.stdout == result.stdout,
              f"{name}: {' '.join(arguments)} wrote other bytes")


def programs_png_written_byte_for_byte():
    png = b"\x89PNG\r\n\x1a\n" + b"any bytes a program placed\r\n\x00\x1a"
    clipview("place", "registered:PNG:" + png.hex(), "dib:" + (header(40, 2, 2, 24, 0)
                                                                  + ROWS24).hex())
    result = wine(tools.nuvop, "/P")
    check(result.returncode == 0 and result.stdout == png, "the program's PNG was not written as it is",
          result.stdout[:80])


def reports_and_nothing_written():
    for name, items, message in [
            ("no_picture", ["text:" + b"just text".hex()], NO_PICTURE),
            ("empty_clipboard", [], NO_PICTURE),
            ("compressed_dib", ["dib:" + (header(40, 2, 2, 8, 1) + bytes(16)).hex()], UNREADABLE),
            ("rows_cut_off", ["dib:" + (header(40, 2, 2, 24, 0) + ROWS24[:10]).hex()], UNREADABLE),
            ("zero_width", ["dib:" + (header(40, 0, 2, 24, 0) + ROWS24).hex()], UNREADABLE)]:
        if items:
            clipview("place", *items)
        else:
            clipview("empty")
        result = wine(tools.nuvop, "/P")
        check(result.stdout == b"", f"{name}: something on standard output", result.stdout[:80])
        check(result.returncode == 1, f"{name}: exit status {result.returncode}")
        check_report(result.stderr, "Exception", message, module="nuvop.exe")


# --- nuvo: a piped picture becomes a picture ------------------------------------

def png_file(width, height, rgba, alpha=True):
    """A PNG of the test's own making (filter None), RGBA or RGB."""
    channels = 4 if alpha else 3
    raw = b""
    for y in range(height):
        row = rgba[y * width * 4:(y + 1) * width * 4]
        raw += b"\0" + b"".join(row[i:i + channels] for i in range(0, len(row), 4))

    def chunk(name, body):
        return struct.pack(">I", len(body)) + name + body + struct.pack(">I", zlib.crc32(name + body))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp_file(width, height, rgba):
    """A 24-bit bottom-up BMP with its file header."""
    stride = (width * 3 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(bytes([rgba[4 * (y * width + x) + 2], rgba[4 * (y * width + x) + 1],
                              rgba[4 * (y * width + x)]]) for x in range(width))
        rows += row.ljust(stride, b"\0")
    dib = header(40, width, height, 24, 0) + rows
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 54) + dib


PIXELS_3X2 = bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                    10, 20, 30, 255, 200, 100, 0, 64, 1, 2, 3, 255])
OPAQUE_3X2 = with_alpha(PIXELS_3X2, 255)


def piped_png_placed_as_a_picture():
    png = png_file(3, 2, PIXELS_3X2)
    result = wine(tools.nuvo, stdin=png)
    check(result.returncode == 0 and result.stderr == b"", f"exit status {result.returncode}",
          result.stderr.decode("cp932", errors="replace"))
    formats = clipboard_formats()
    check(formats[:3] == ["PNG", "CF_DIBV5", "CF_DIB"], "not placed as a picture", formats)
    check("CF_TEXT" not in formats, "text placed beside the picture", formats)
    back = wine(tools.nuvop, "/P")
    check(back.stdout == png, "nuvop /P did not give back the piped PNG byte for byte")
    # An X11 program reads the same picture.
    with open(os.path.join(SESSION, "display")) as display:
        environment = dict(os.environ, DISPLAY=display.read().strip())
    x11 = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                         capture_output=True, env=environment, timeout=TIMEOUT)
    check(x11.returncode == 0 and x11.stdout == png, "xclip read another picture",
          x11.stderr.decode(errors="replace"))


def piped_bmp_placed_as_a_picture():
    result = wine(tools.nuvo, stdin=bmp_file(3, 2, OPAQUE_3X2))
    check(result.returncode == 0, f"exit status {result.returncode}",
          result.stderr.decode("cp932", errors="replace"))
    back = wine(tools.nuvop, "/P")
    check(read_png(back.stdout) == (3, 2, OPAQUE_3X2), "other pixels came back",
          read_png(back.stdout))


def picture_from_an_x11_program():
    png = png_file(2, 1, bytes([9, 8, 7, 255, 6, 5, 4, 255]), alpha=False)
    back = nuvop_after_x11_copy("image/png", png, "/P")
    check(back.stdout == png, "nuvop /P did not give the X11 program's PNG", back.stdout[:40])


def pictures_the_text_rules_keep():
    """A cut-off or corrupt PNG, and any picture with /H or /T, go through the
    text rules exactly as before: the Ctrl+Z of the PNG signature ends the
    text, so the clipboard holds what the signature's first six bytes alone
    give."""
    png = png_file(3, 2, PIXELS_3X2)
    corrupt = png[:-5] + b"\0\0\0\0" + png[-1:]
    for name, arguments, given in [("cut_off", [], png[:-1]), ("corrupt_crc", [], corrupt),
                                   ("head", ["/H"], png), ("tail", ["/T"], png)]:
        wine(tools.nuvo, *arguments, stdin=png[:6])
        expected = clipboard_text()
        result = wine(tools.nuvo, *arguments, stdin=given)
        check(result.returncode == 0, f"{name}: exit status {result.returncode}")
        check(clipboard_formats()[0] == "CF_TEXT", f"{name}: not placed as text",
              clipboard_formats())
        check(clipboard_text() == expected, f"{name}: other text", clipboard_text(), expected)


def undecodable_picture_is_a_report():
    """A whole PNG whose image the codec cannot decode: the report, status 1,
    the clipboard as it was."""
    bad = png_file(3, 2, PIXELS_3X2)
    # IDAT's stream replaced by bytes that are no zlib stream, CRC made right.
    body = b"not a zlib stream"
    idat = struct.pack(">I", len(body)) + b"IDAT" + body + struct.pack(">I", zlib.crc32(b"IDAT" + body))
    at = bad.index(b"IDAT") - 4
    length, = struct.unpack(">I", bad[at:at + 4])
    bad = bad[:at] + idat + bad[at + 12 + length:]
    clipview("place", "text:" + b"old".hex())
    result = wine(tools.nuvo, stdin=bad)
    check(result.returncode == 1, f"exit status {result.returncode}")
    check_report(result.stderr, "Exception", UNDECODABLE)
    check(clipboard_text()[1] == b"old\0", "the clipboard changed", clipboard_text())


CASES = {
    **{row[0]: (lambda row=row: picture_written_as_png(*row)) for row in PICTURES},
    **{case.__name__: case for case in [programs_png_written_byte_for_byte,
                                         reports_and_nothing_written,
                                         piped_png_placed_as_a_picture,
                                         piped_bmp_placed_as_a_picture,
                                         picture_from_an_x11_program,
                                         pictures_the_text_rules_keep,
                                         undecodable_picture_is_a_report]},
}

if __name__ == "__main__":
    sys.exit(run_case_main(__doc__.splitlines()[0], CASES, ("nuvop",)))
