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
import struct
import sys
import zlib

from harness import check, check_report, clipview, run_case_main, tools, wine

NO_PICTURE = "クリップボードに画像がありません."
UNREADABLE = "クリップボードの画像を読み取ることができません."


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


CASES = {
    **{row[0]: (lambda row=row: picture_written_as_png(*row)) for row in PICTURES},
    **{case.__name__: case for case in [programs_png_written_byte_for_byte,
                                         reports_and_nothing_written]},
}

if __name__ == "__main__":
    sys.exit(run_case_main(__doc__.splitlines()[0], CASES, ("nuvop",)))
