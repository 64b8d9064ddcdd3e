#!/usr/bin/env python3
"""Whole mode copies 1.25 GiB completely: the real nuvo.exe under Wine.

The case hand_over_refused: a text that Wine refuses to take although its
block could be allocated ends the run with the out-of-memory report and
status 1, and leaves the clipboard empty; a larger text, whose block cannot be
allocated, gets the same report from another address and leaves the clipboard
as it was, so that the address tells the two apart. Where those sizes lie is
found in the run, by hand_over_probe.exe in the same session; without refused
sizes the case checks instead that the largest text the probe placed is
placed.

nuvo.exe is large-address-aware, so a whole-mode copy of 1280 MiB must fit
beside its own block for the clipboard. The input is generated here and piped
straight into nuvo.exe (nothing on disk): 80-byte lines of varied bytes with
LF or CR LF ends, lone CRs, NULs and Shift_JIS, in blocks that each begin
with their own number, so that a lost, doubled or reordered piece changes the
text. While generating, the CRC-32 of the expected clipboard text (every line
ending in CR LF, lone CRs gone, then the zero byte) is computed, and
clipview.exe digest must report exactly that size and CRC.

    capacity_test.py --list
    capacity_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH
                     --hand_over_probe PROBE --nuvop NUVOP CASE

The case nuvop_utf8_of_a_gigabyte: nuvop.exe /U writes a text of 1 GiB,
whose Unicode form the system does not deliver, whole as UTF-8. The case
utf8_form_placed_where_its_bound_is_not_had: 1100 MiB of Japanese UTF-8 get
their Unicode form, counted and placed, where the block of its upper bound
cannot be had.

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import random
import re
import subprocess
import sys
import tempfile
import time
import zlib

import harness
from harness import CaseFailed, check, run_case_main, tools

MIB = 1 << 20
TOTAL = 1280 * MIB
LINE = 80
LINES_PER_BLOCK = 4096
BLOCKS = TOTAL // (LINE * LINES_PER_BLOCK)
NUVO_TIMEOUT = 300

# Bytes a line may hold: anything but LF, CR and Ctrl+Z (those are the line
# rules' own), so NUL and high bytes too.
PLAIN = bytes(b for b in range(256) if b not in (0x0A, 0x0D, 0x1A))
SHIFT_JIS = "日本語のテキスト表示".encode("cp932")


def table_lines(count):
    """count lines of LINE input bytes each: (input line, the line as copied)."""
    generator = random.Random(1280)
    lines = []
    for i in range(count):
        crlf = i % 3 == 0
        body = bytearray(generator.choice(PLAIN) for _ in range(LINE - (2 if crlf else 1)))
        if i % 5 == 0:
            at = generator.randrange(len(body) - len(SHIFT_JIS))
            body[at:at + len(SHIFT_JIS)] = SHIFT_JIS
        if i % 7 == 0:
            # A lone CR inside the line is dropped.
            body[generator.randrange(1, len(body) - 1)] = 0x0D
        body = bytes(body)
        lines.append((body + (b"\r\n" if crlf else b"\n"), body.replace(b"\r", b"") + b"\r\n"))
    return lines


class Blocks:
    """Block k: a line naming k, then the table's lines rotated by k * 37."""

    def __init__(self):
        lines = table_lines(LINES_PER_BLOCK - 1)
        self.input = b"".join(line for line, _ in lines)
        self.copied = b"".join(copied for _, copied in lines)
        # Where each line starts in the copied bytes, for the rotation.
        self.copied_starts = [0]
        for _, copied in lines:
            self.copied_starts.append(self.copied_starts[-1] + len(copied))

    def block(self, k):
        """(input bytes, the same as copied)."""
        head = b"block %06d" % k
        head_input = head + b" " * (LINE - 1 - len(head)) + b"\n"
        head_copied = head_input[:-1] + b"\r\n"
        rotation = (k * 37) % (LINES_PER_BLOCK - 1)
        at_input, at_copied = rotation * LINE, self.copied_starts[rotation]
        return (head_input + self.input[at_input:] + self.input[:at_input],
                head_copied + self.copied[at_copied:] + self.copied[:at_copied])


def feed_nuvo(nuvo, pieces):
    """Pipes pieces (bytes-like, made as they are asked for) into nuvo.exe and
    waits for its end: (exit status, stdout, stderr, seconds taken)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        started = time.monotonic()
        process = subprocess.Popen([harness.WINE_RUN, nuvo], stdin=subprocess.PIPE,
                                   stdout=out, stderr=err)
        try:
            for piece in pieces:
                process.stdin.write(piece)
            process.stdin.close()
            status = process.wait(timeout=NUVO_TIMEOUT)
        except BrokenPipeError:
            status = process.wait(timeout=NUVO_TIMEOUT)
            out.seek(0), err.seek(0)
            raise CaseFailed(f"nuvo.exe stopped reading, exit status {status}\n"
                             f"stdout {out.read()[:200]!r}\n"
                             f"stderr {err.read().decode('cp932', errors='replace')}") from None
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise CaseFailed(f"nuvo.exe did not end within {NUVO_TIMEOUT} s") from None
        seconds = time.monotonic() - started
        out.seek(0), err.seek(0)
        return status, out.read(), err.read(), seconds


def copy_capacity(nuvo):
    blocks = Blocks()
    crc, length = 0, 0

    def pieces():
        nonlocal crc, length
        for k in range(BLOCKS):
            piece, copied = blocks.block(k)
            crc = zlib.crc32(copied, crc)
            length += len(copied)
            yield piece

    status, stdout, stderr, copied_in = feed_nuvo(nuvo, pieces())
    check(status == 0, f"exit status {status}", stderr.decode("cp932", errors="replace"))
    check(stdout == b"", "something on standard output", stdout[:200])
    check(stderr == b"", "something on standard error", stderr[:200])

    started = time.monotonic()
    digest = harness.clipview("digest").split()
    read_in = time.monotonic() - started
    expected = ["size", str(length + 1), "crc32", str(zlib.crc32(b"\0", crc))]
    check(digest == expected, "the clipboard holds other bytes",
          f"expected {' '.join(expected)}", f"got      {' '.join(digest)}")
    print(f"{TOTAL // MIB} MiB in, {length} bytes placed: nuvo.exe {copied_in:.1f} s, "
          f"clipview digest {read_in:.1f} s")


# Wine refuses to take a CF_TEXT block of some sizes that GlobalAlloc grants
# nuvo.exe beside its text. Measured on Wine 8: a band about a hundredth as
# wide as the sizes, just below those at which GlobalAlloc fails, whose lower
# end moved by a MiB between two builds of nuvo.exe. hand_over_probe.exe does
# what nuvo.exe does with a text of n MiB and bisects on n for both ends;
# nuvo.exe is then given a text from the middle of the sizes seen refused,
# away from either end.
PROBE_TIMEOUT = 300
# The probe holds its text in 1 MiB pieces where nuvo.exe's first pieces are
# smaller; the text checked as placed when nothing is refused stays this far
# below the largest the probe placed.
PLACEABLE_MARGIN_MIB = 8
# Past the largest block allocated by this much, the text still fits in its
# pieces but its block is never granted.
UNALLOCATED_MARGIN_MIB = 64


def probe_hand_over():
    """(largest MiB allocated, largest MiB seen placed, smallest MiB seen
    refused), from hand_over_probe.exe."""
    result = harness.wine(tools.hand_over_probe, stdin=subprocess.DEVNULL, timeout=PROBE_TIMEOUT)
    output = result.stdout.decode("ascii", errors="replace")
    found = dict(re.findall(r"^(allocated|placed|refused) (\d+)$", output, re.MULTILINE))
    check(result.returncode == 0 and len(found) == 3,
          f"hand_over_probe.exe failed with status {result.returncode}", output,
          result.stderr.decode(errors="replace"))
    return int(found["allocated"]), int(found["placed"]), int(found["refused"])


def crlf_lines(total):
    """total bytes of 80-byte CR LF lines, in 5 MiB pieces: the text nuvo.exe
    places is the same bytes."""
    chunk = (b"r" * (LINE - 2) + b"\r\n") * (MIB // 16)

    def pieces():
        left = total
        while left:
            piece = memoryview(chunk)[:left]
            left -= len(piece)
            yield piece
    return pieces()


def hand_over_refused():
    harness.fill_clipboard()
    allocated, placed, refused = probe_hand_over()
    if placed >= allocated:
        largest = placed - PLACEABLE_MARGIN_MIB
        print(f"no refused sizes: every block allocated up to {allocated} MiB was placed; "
              f"checking that a text of {largest} MiB is placed")
        total = largest * MIB - (largest * MIB) % LINE
        crc = 0

        def pieces():
            nonlocal crc
            for piece in crlf_lines(total):
                crc = zlib.crc32(piece, crc)
                yield piece

        status, stdout, stderr, _ = feed_nuvo(tools.nuvo, pieces())
        check(status == 0, f"exit status {status}", stderr.decode("cp932", errors="replace"))
        check(stdout == b"" and stderr == b"", "output", stdout[:200], stderr[:200])
        digest = harness.clipview("digest").split()
        expected = ["size", str(total + 1), "crc32", str(zlib.crc32(b"\0", crc))]
        check(digest == expected, "the clipboard holds other bytes",
              f"expected {' '.join(expected)}", f"got      {' '.join(digest)}")
        return
    # The middle of the sizes seen refused, in whole lines: the lines end in
    # CR LF, so the text is as long as the input.
    middle = (refused + allocated) // 2
    print(f"refused from {refused} MiB or less (placed at {placed} MiB) to {allocated} MiB "
          f"(not allocated from {allocated + 1} MiB); nuvo.exe gets {middle} MiB")
    refused_at = out_of_memory_report(middle * MIB)
    # Emptied right before the hand-over: the block was allocated, then refused.
    formats = harness.clipboard_formats()
    check(formats == [], "the clipboard is not empty", formats)
    # Held in pieces, but too large for one block beside them.
    unallocated = allocated + UNALLOCATED_MARGIN_MIB
    harness.fill_clipboard()
    unallocated_at = out_of_memory_report(unallocated * MIB)
    harness.check_clipboard_kept()
    check(refused_at != unallocated_at,
          f"the refused hand-over and the failed allocation both report {refused_at:08X}")
    print(f"{middle} MiB refused at {refused_at:08X}, "
          f"{unallocated} MiB not allocated at {unallocated_at:08X}")


def out_of_memory_report(total):
    """Runs nuvo.exe on total bytes of whole lines; checks the out-of-memory
    report and returns its address."""
    status, stdout, stderr, _ = feed_nuvo(tools.nuvo, crlf_lines(total))
    check(status == 1, f"{total // MIB} MiB: exit status {status}, expected 1",
          stderr.decode("cp932", errors="replace"))
    check(stdout == b"", "something on standard output", stdout[:200])
    return harness.check_report(stderr, "EOutOfMemory", "メモリが足りません.")


# A UTF-8 text whose CF_TEXT block fits but whose Unicode form, two bytes for
# nearly every byte, is larger than any block the process can be granted.
UTF8_TOTAL = 1024 * MIB


def utf8_text_too_large_for_its_unicode_form():
    """The copy succeeds with CF_TEXT alone: the Unicode form is never a
    reason for a failure, nor for a smaller largest text."""
    first = "é\r\n".encode("utf-8")
    crc = zlib.crc32(first)

    def pieces():
        nonlocal crc
        yield first
        for piece in crlf_lines(UTF8_TOTAL - UTF8_TOTAL % LINE):
            crc = zlib.crc32(piece, crc)
            yield piece

    status, stdout, stderr, seconds = feed_nuvo(tools.nuvo, pieces())
    check(status == 0, f"exit status {status}", stderr.decode("cp932", errors="replace"))
    check(stdout == b"" and stderr == b"", "output", stdout[:200], stderr[:200])
    total = len(first) + UTF8_TOTAL - UTF8_TOTAL % LINE
    digest = harness.clipview("digest").split()
    expected = ["size", str(total + 1), "crc32", str(zlib.crc32(b"\0", crc))]
    check(digest == expected, "the clipboard holds other bytes",
          f"expected {' '.join(expected)}", f"got      {' '.join(digest)}")
    formats = harness.clipboard_formats()
    check(formats[:2] == ["CF_TEXT", "CF_LOCALE"], "nuvo placed more than CF_TEXT and CF_LOCALE",
          formats)
    print(f"{total} bytes of UTF-8 placed as CF_TEXT alone in {seconds:.1f} s")


# Japanese UTF-8 whose Unicode form, two bytes for every three, fits beside
# its CF_TEXT block, although a block of two bytes for every byte (the bound
# that large UTF-8 is first decoded into) cannot be had beside it.
BOUND_TOTAL = 1100 * MIB
FULL_WIDTH_DIGITS = str.maketrans("0123456789", "０１２３４５６７８９")
BOUND_LINE = "%09d 日本語のテキスト、東京日本語のテキスト、東京日本語のテキスト、東京\r\n"


def utf8_form_placed_where_its_bound_is_not_had():
    """Both blocks placed whole: the bound not had is never a reason to
    leave out a form that fits."""
    text_crc, wide_crc, total, count = 0, 0, 0, 0

    def pieces():
        nonlocal text_crc, wide_crc, total, count
        while total < BOUND_TOTAL:
            text = "".join((BOUND_LINE % (count + i)).translate(FULL_WIDTH_DIGITS)
                           for i in range(8192))
            count += 8192
            piece = text.encode("utf-8")
            text_crc = zlib.crc32(piece, text_crc)
            wide_crc = zlib.crc32(text.encode("utf-16-le"), wide_crc)
            total += len(piece)
            yield piece

    status, stdout, stderr, seconds = feed_nuvo(tools.nuvo, pieces())
    check(status == 0, f"exit status {status}", stderr.decode("cp932", errors="replace"))
    check(stdout == b"" and stderr == b"", "output", stdout[:200], stderr[:200])
    units = total // len((BOUND_LINE % 0).translate(FULL_WIDTH_DIGITS).encode("utf-8")) * \
        len(BOUND_LINE % 0)
    for command, size, crc in (("digest", total + 1, zlib.crc32(b"\0", text_crc)),
                               ("wide-digest", (units + 1) * 2, zlib.crc32(b"\0\0", wide_crc))):
        digest = harness.clipview(command).split()
        expected = ["size", str(size), "crc32", str(crc)]
        check(digest == expected, f"clipview {command}: the clipboard holds other bytes",
              f"expected {' '.join(expected)}", f"got      {' '.join(digest)}")
    print(f"{total} bytes of UTF-8 and their Unicode form of {units} units placed "
          f"in {seconds:.1f} s")


def emptied_afterwards(case):
    """case, then the clipboard emptied: the server would otherwise keep 1.3
    GB for the rest of the session."""
    def run():
        try:
            case()
        finally:
            subprocess.run([harness.WINE_RUN, tools.clipview, "empty"], stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=harness.TIMEOUT)
    return run


# A text of a gigabyte, whose Unicode form Wine lists but does not deliver:
# nuvop /U decodes the CF_TEXT bytes itself. Every line holds Shift_JIS, so
# that bytes written undecoded, or a character cut between two pieces, change
# the CRC of what comes out.
UNICODE_TOTAL = 1024 * MIB
UNICODE_LINE = "%09d " + "日本語のテキスト、東京" * 3


def unicode_lines():
    """(what nuvo.exe is given, what nuvop.exe /U must write as UTF-8) in blocks."""
    count = 0
    lines_per_block = 8192
    line_size = len((UNICODE_LINE % 0).encode("cp932")) + 1
    while count * line_size < UNICODE_TOTAL:
        text = "".join(UNICODE_LINE % (count + i) + "\n" for i in range(lines_per_block))
        count += lines_per_block
        yield text.encode("cp932"), text.replace("\n", "\r\n").encode("utf-8")


def nuvop_utf8_of_a_gigabyte():
    expected_crc, expected_size = 0, 0

    def pieces():
        nonlocal expected_crc, expected_size
        for given, written in unicode_lines():
            expected_crc = zlib.crc32(written, expected_crc)
            expected_size += len(written)
            yield given

    status, _, stderr, copied_in = feed_nuvo(tools.nuvo, pieces())
    check(status == 0, f"nuvo.exe: exit status {status}", stderr.decode("cp932", errors="replace"))
    started = time.monotonic()
    nuvop = subprocess.Popen([harness.WINE_RUN, tools.nuvop, "/U"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    crc, size = 0, 0
    try:
        while True:
            chunk = nuvop.stdout.read(1 << 20)
            if not chunk:
                break
            crc = zlib.crc32(chunk, crc)
            size += len(chunk)
        err = nuvop.stderr.read()
        status = nuvop.wait(timeout=NUVO_TIMEOUT)
    finally:
        if nuvop.poll() is None:
            nuvop.kill()
            nuvop.wait()
    check(status == 0, f"nuvop.exe /U: exit status {status}",
          err.decode("cp932", errors="replace"))
    check(err == b"", "nuvop.exe /U: something on standard error", err[:200])
    check((size, crc) == (expected_size, expected_crc), "nuvop.exe /U wrote other bytes",
          f"expected {expected_size} bytes, CRC {expected_crc}", f"got      {size} bytes, CRC {crc}")
    print(f"{UNICODE_TOTAL // MIB} MiB placed in {copied_in:.1f} s; nuvop.exe /U wrote {size} "
          f"bytes of UTF-8 in {time.monotonic() - started:.1f} s")


CASES = {"whole_mode": emptied_afterwards(lambda: copy_capacity(tools.nuvo)),
         "hand_over_refused": emptied_afterwards(hand_over_refused),
         "utf8_text_too_large_for_its_unicode_form":
             emptied_afterwards(utf8_text_too_large_for_its_unicode_form),
         "nuvop_utf8_of_a_gigabyte": emptied_afterwards(nuvop_utf8_of_a_gigabyte),
         "utf8_form_placed_where_its_bound_is_not_had":
             emptied_afterwards(utf8_form_placed_where_its_bound_is_not_had)}


if __name__ == "__main__":
    def setup(options):
        tools.nuvop = options.nuvop

    sys.exit(run_case_main(__doc__.splitlines()[0], CASES, ("hand_over_probe", "nuvop"), setup))
