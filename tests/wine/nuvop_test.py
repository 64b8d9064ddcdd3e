#!/usr/bin/env python3
"""Black-box tests of nuvop.exe under Wine: the clipboard's text on standard output.

Each case puts something on the clipboard (through nuvo.exe, or clipview.exe
for Unicode-only text and pictures), runs nuvop.exe, and checks the exit
status, the bytes on standard output and standard error, and that the
clipboard holds afterwards exactly what it held before, format by format and
byte by byte.

    nuvop_test.py --list
    nuvop_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH --nuvop NUVOP
                  --fixtures DIR CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import os
import random
import subprocess
import sys

from harness import (PREFIX, TIMEOUT, WINE_RUN, check, check_report, clipboard_held,
                     clipview, fill_clipboard, launch, run_case_main, tools, wine, wine_error)

fixtures = {}

SJIS_WORDS = ["日本語", "東京", "表示", "ｶﾀｶﾅ"]


def snapshot():
    """Every format on the clipboard with the size and CRC-32 of its bytes."""
    return clipview("dump")


def run_nuvop(*arguments, stdout=subprocess.PIPE):
    return subprocess.run([WINE_RUN, tools.nuvop, *arguments], stdin=subprocess.DEVNULL,
                          stdout=stdout, stderr=subprocess.PIPE, timeout=TIMEOUT)


def launch_nuvop(arguments, *options):
    """nuvop.exe through launch.exe: an exact raw command line, null handles."""
    return launch(*options, program=tools.nuvop, args=arguments)


def check_output(result, expected, what=""):
    check(result.returncode == 0, f"{what}: exit status {result.returncode}", result.stderr)
    check(result.stderr == b"", f"{what}: something on standard error", result.stderr)
    check(result.stdout == expected, f"{what}: wrong bytes on standard output",
          f"expected {len(expected)} bytes {expected[:200]!r}",
          f"got      {len(result.stdout)} bytes {result.stdout[:200]!r}")


def check_nuvop_report(result, kind, message):
    """The three-line report of nuvo, naming nuvop.exe as its module."""
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1", result.stderr)
    check_report(result.stderr, kind, message, module="nuvop.exe")


def unchanged_by(run):
    """Runs run() and checks the clipboard is as it was; gives run's result."""
    before = snapshot()
    result = run()
    after = snapshot()
    check(after == before, "nuvop.exe changed the clipboard", "before:\n" + before,
          "after:\n" + after)
    return result


def placed_text():
    """What the CF_TEXT block holds up to its first zero byte."""
    size_line, hex_line = clipview("text").splitlines()
    block = bytes.fromhex(hex_line[len("hex "):])
    return block[:block.index(b"\0")] if b"\0" in block else block


def random_input(seed):
    rng = random.Random(seed)
    pieces = [b"a", b"xyz", b" ", b"\r", b"\n", b"\r\n", b"\0", b"\x1a", b"\t", b"\x7f", b"\xff",
              *(word.encode("cp932") for word in SJIS_WORDS)]
    # Ctrl+Z ends nuvo's input and a zero byte ends the text nuvop sees: keep
    # them rare, so that most inputs go on past them.
    weights = [30, 10, 10, 4, 12, 10, 1, 1, 3, 2, 2, 6, 6, 6, 6]
    count = rng.choice([1, 5, 40, 400, 5000])
    return b"".join(rng.choices(pieces, weights, k=count))


# name, nuvo's arguments, its input (or a function that makes it, so that a
# case makes only its own), what nuvo places (None: whatever it places)
ROUND_TRIPS = [
    ("whole_lines", "", b"abc\n" + "日本語".encode("cp932") + b"\r\nx", b"abc\r\n" +
     "日本語".encode("cp932") + b"\r\nx\r\n"),
    ("lone_cr_dropped", "", b"a\rb\r\r\nc\n", b"ab\r\nc\r\n"),
    ("ctrl_z_ends_input", "", b"kept\n\x1adropped\n", b"kept\r\n"),
    ("zero_byte_ends_the_text", "", b"before\0after\n", b"before"),
    ("empty_input", "", b"", b"\r\n"),
    ("head_line", "/H", b"first\r\nsecond\n", b"first"),
    ("tail_line", "/T", b"first\nlast\n", b"last"),
    ("head_of_one_empty_line", "/H", b"\n", b""),
    ("bytes_above_0x80", "", bytes(range(0x80, 0x100)) + b"\n", bytes(range(0x80, 0x100)) +
     b"\r\n"),
    # More than the 1 MiB that nuvop hands over in one write.
    ("text_beyond_one_write", "", lambda: b"".join(b"%07d " % i + "東京".encode("cp932") + b"\n"
                                                   for i in range(250000)), None),
    *((f"random_{seed}", "", lambda seed=seed: random_input(seed), None) for seed in range(8)),
    *((f"random_tail_{seed}", "/T", lambda seed=seed: random_input(seed), None)
      for seed in (100, 101)),
]


# --- cases ---------------------------------------------------------------

def round_trip_gives_what_nuvo_placed(name, arguments, data, expected):
    result = wine(tools.nuvo, *arguments.split(), stdin=data() if callable(data) else data)
    check(result.returncode == 0, f"{name}: nuvo.exe failed", result.stderr)
    placed = placed_text()
    if expected is not None:
        check(placed == expected, f"{name}: nuvo.exe placed other text", expected, placed)
    check_output(unchanged_by(run_nuvop), placed, name)


def output_to_a_file():
    text = b"".join(b"line %06d\r\n" % i for i in range(200000))
    result = wine(tools.nuvo, stdin=text)
    check(result.returncode == 0, "nuvo.exe failed", result.stderr)
    path = os.path.join(os.path.dirname(PREFIX), "nuvop_output.txt")
    try:
        with open(path, "wb") as out:
            result = unchanged_by(lambda: run_nuvop(stdout=out))
        with open(path, "rb") as out:
            result.stdout = out.read()
    finally:
        os.remove(path)
    check_output(result, text, "file")


def unicode_text_comes_out_in_the_ansi_code_page():
    for text in ["plain ASCII\r\nsecond line", "日本語のテキスト\r\n東京 ｶﾀｶﾅ ①", "表示\\ソ"]:
        clipview("unicode", text.encode("utf-16-le").hex())
        check_output(unchanged_by(run_nuvop), text.encode("cp932"), text)


def nothing_to_write():
    for name, prepare, options in [
            ("empty", lambda: clipview("empty"), ()),
            ("picture_only", lambda: clipview("picture"), ()),
            ("empty_text", lambda: wine(tools.nuvo, "/H", stdin=b""), ()),
            # No text: standard output is never opened, so its absence is no failure.
            ("empty_with_null_stdout", lambda: clipview("empty"), ("--stdout=null",)),
    ]:
        prepare()
        if options:
            result = unchanged_by(lambda: launch_nuvop("", *options))
        else:
            result = unchanged_by(run_nuvop)
        check_output(result, b"", name)


def other_arguments_are_ignored():
    wine(tools.nuvo, stdin=b"text\n")
    for arguments in ["/H", "/T x", "-help-me", "?x", '"/ ?"']:
        check_output(unchanged_by(lambda: launch_nuvop(arguments)), b"text\r\n", arguments)


def clipboard_held_open():
    fill_clipboard()
    before = snapshot()
    with clipboard_held():
        result = run_nuvop()
    check(result.stdout == b"", "something on standard output", result.stdout)
    check_nuvop_report(result, "Exception", "クリップボードを開くことができません.")
    # Read only now that the holder has let go.
    after = snapshot()
    check(after == before, "the clipboard changed", "before:\n" + before, "after:\n" + after)


def refused_writes():
    wine(tools.nuvo, stdin=b"x" * 300000 + b"\n")
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        result = unchanged_by(lambda: run_nuvop(stdout=write_end))
    finally:
        os.close(write_end)
    check_nuvop_report(result, "EInOutError",
                       f"I/O エラー ({wine_error('write_into_a_pipe_without_reader')}).")

    result = unchanged_by(lambda: launch_nuvop("", "--stdout=null"))
    check(result.stdout == b"", "something on standard output", result.stdout)
    check_nuvop_report(result, "EInOutError", "I/O エラー (105).")


def help_screens():
    fill_clipboard()
    screen = fixtures["nuvop.txt"]
    for arguments in ["/?", "-?", "+?", "?", "help", "/HELP", "/??", "??x", "x /?", "/H /?"]:
        check_output(unchanged_by(lambda: launch_nuvop(arguments)), screen, arguments)
    # A renamed copy names itself, and says it is not the original name.
    folder = os.path.join(os.path.dirname(PREFIX), "nuvop_renamed")
    os.makedirs(folder, exist_ok=True)
    copy = os.path.join(folder, "paste.exe")
    with open(tools.nuvop, "rb") as source, open(copy, "wb") as target:
        target.write(source.read())
    try:
        result = wine(copy, "/?")
    finally:
        os.remove(copy)
        os.rmdir(folder)
    expected = screen.replace(b"nuvop [/?]", b"paste [/?]").replace(
        b"Copyright", b' ( "paste.exe" is not original name )\r\nCopyright')
    check_output(result, expected, "paste.exe /?")
    result = unchanged_by(lambda: launch_nuvop("/?", "--stdout=null"))
    check_nuvop_report(result, "EInOutError", "I/O エラー (105).")


CASES = {
    **{f"round_trip_{row[0]}": (lambda row=row: round_trip_gives_what_nuvo_placed(*row))
       for row in ROUND_TRIPS},
    **{case.__name__: case for case in [
        output_to_a_file,
        unicode_text_comes_out_in_the_ansi_code_page,
        nothing_to_write,
        other_arguments_are_ignored,
        clipboard_held_open,
        refused_writes,
        help_screens,
    ]},
}


def setup(options):
    tools.nuvop = options.nuvop
    for name in os.listdir(options.fixtures):
        with open(os.path.join(options.fixtures, name), "rb") as f:
            fixtures[name] = f.read()


def main():
    return run_case_main(__doc__.splitlines()[0], CASES, ("nuvop", "fixtures"), setup)


if __name__ == "__main__":
    sys.exit(main())
