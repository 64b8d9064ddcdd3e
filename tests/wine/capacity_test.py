#!/usr/bin/env python3
"""Whole mode copies 1.25 GiB completely: the real nuvo.exe under Wine.

The case hand_over_refused: a text that Wine refuses to take although its
block could be allocated ends the run with the out-of-memory report and
status 1, and leaves the clipboard empty; a larger text, whose block cannot be
allocated, gets the same report from another address and leaves the clipboard
as it was, so that the address tells the two apart.

nuvo.exe is large-address-aware, so a whole-mode copy of 1280 MiB must fit
beside its own block for the clipboard. The input is generated here and piped
straight into nuvo.exe (nothing on disk): 80-byte lines of varied bytes with
LF or CR LF ends, lone CRs, NULs and Shift_JIS, in blocks that each begin
with their own number, so that a lost, doubled or reordered piece changes the
text. While generating, the CRC-32 of the expected clipboard text (every line
ending in CR LF, lone CRs gone, then the zero byte) is computed, and
clipview.exe digest must report exactly that size and CRC.

    capacity_test.py --nuvo NUVO --clipview CLIPVIEW [whole_mode|hand_over_refused]

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import argparse
import random
import subprocess
import sys
import tempfile
import time
import zlib

import harness
from harness import CaseFailed, check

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


def copy_capacity(nuvo, clipview):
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


# Wine's server refuses to take a CF_TEXT block of 1383 to 1396 MiB from
# nuvo.exe, although GlobalAlloc grants it; from 1397 MiB GlobalAlloc fails,
# up to 1382 MiB the text is placed. The input lines end in CR LF, so the
# text is as long as the input.
REFUSED_TOTAL = 1390 * MIB
# Held in pieces, but too large for one block beside them.
UNALLOCATED_TOTAL = 1472 * MIB


def out_of_memory_report(nuvo, total):
    """Runs nuvo.exe on total bytes of whole lines; checks the out-of-memory
    report and returns its address."""
    harness.fill_clipboard()
    chunk = (b"r" * (LINE - 2) + b"\r\n") * (MIB // 16)  # 5 MiB of whole lines

    def pieces():
        left = total
        while left:
            piece = memoryview(chunk)[:left]
            left -= len(piece)
            yield piece

    status, stdout, stderr, _ = feed_nuvo(nuvo, pieces())
    check(status == 1, f"{total // MIB} MiB: exit status {status}, expected 1",
          stderr.decode("cp932", errors="replace"))
    check(stdout == b"", "something on standard output", stdout[:200])
    return harness.check_report(stderr, "EOutOfMemory", "メモリが足りません.")


def hand_over_refused(nuvo, clipview):
    refused = out_of_memory_report(nuvo, REFUSED_TOTAL)
    # Emptied right before the hand-over: the block was allocated, then refused.
    formats = harness.clipboard_formats()
    check(formats == [], "the clipboard is not empty", formats)
    unallocated = out_of_memory_report(nuvo, UNALLOCATED_TOTAL)
    harness.check_clipboard_kept()
    check(refused != unallocated,
          f"the refused hand-over and the failed allocation both report {refused:08X}")
    print(f"{REFUSED_TOTAL // MIB} MiB refused at {refused:08X}, "
          f"{UNALLOCATED_TOTAL // MIB} MiB not allocated at {unallocated:08X}")


CASES = {"whole_mode": copy_capacity, "hand_over_refused": hand_over_refused}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nuvo", required=True)
    parser.add_argument("--clipview", required=True)
    parser.add_argument("case", nargs="?", choices=sorted(CASES), default="whole_mode")
    options = parser.parse_args()
    if not (harness.WINE_RUN and harness.PREFIX):
        parser.error("NUVO_WINE_RUN and NUVO_WINEPREFIX must be set (run it through CTest)")
    harness.tools.clipview = options.clipview
    try:
        CASES[options.case](options.nuvo, options.clipview)
    except CaseFailed as failure:
        print(f"FAIL {options.case}: {failure}", file=sys.stderr)
        return 1
    finally:
        # The server would otherwise keep 1.3 GB for the rest of the session.
        subprocess.run([harness.WINE_RUN, options.clipview, "empty"], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=harness.TIMEOUT)
    print(f"ok {options.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
