#!/usr/bin/env python3
"""Black-box tests of nuvop.exe under Wine: the clipboard's text on standard output.

Each case puts something on the clipboard (through nuvo.exe, or clipview.exe
for Unicode-only text and pictures), runs nuvop.exe, and checks the exit
status, the bytes on standard output and standard error, and that the
clipboard holds afterwards exactly what it held before, format by format and
byte by byte.

    nuvop_test.py --list
    nuvop_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH --nuvop NUVOP
                  --console_type CONSOLE_TYPE --nuvop_short_wait NUVOP --fixtures DIR CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import os
import random
import re
import select
import shutil
import subprocess
import sys
import time

from harness import (PREFIX, TIMEOUT, WINE_RUN, CaseFailed, check, check_report, clipboard_held,
                     clipview, fill_clipboard, html_format, launch, run_case_main, scratch_path,
                     tools, windows_path, wine, wine_error)

fixtures = {}

BUSY = "クリップボードを開くことができません."
NOT_DELIVERED = "クリップボードの所有者からテキストを受け取ることができません."
FILES_NOT_DELIVERED = "クリップボードの所有者からファイルの一覧を受け取ることができません."
FILES_UNREADABLE = "クリップボードのファイルの一覧が壊れているため読み取ることができません."
# How long nuvop_short_wait.exe (nuvop.exe built with a short wait) waits for
# a late renderer, and the shipped nuvop.exe: seconds.
SHORT_WAIT = 3
FULL_WAIT = 30

SJIS_WORDS = ["日本語", "東京", "表示", "ｶﾀｶﾅ"]


def snapshot():
    """Every format on the clipboard with the size and CRC-32 of its bytes."""
    return clipview("dump")


def run_nuvop(*arguments, stdout=subprocess.PIPE, program=None):
    return subprocess.run([WINE_RUN, program or tools.nuvop, *arguments], stdin=subprocess.DEVNULL,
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
    # A pipe whose reader has gone before the first write is no failure.
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        result = unchanged_by(lambda: run_nuvop(stdout=write_end))
    finally:
        os.close(write_end)
    check(result.returncode == 0, f"closed pipe: exit status {result.returncode}", result.stderr)
    check(result.stderr == b"", "closed pipe: something on standard error", result.stderr)

    result = unchanged_by(lambda: launch_nuvop("", "--stdout=null"))
    check(result.stdout == b"", "something on standard output", result.stdout)
    check_nuvop_report(result, "EInOutError", "I/O エラー (105).")


def help_screen_into_a_reader_that_has_gone():
    # As with the text: a reader that has gone wants nothing more. (A missing
    # standard output stays a report: see help_screens.)
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        result = run_nuvop("/?", stdout=write_end)
    finally:
        os.close(write_end)
    check(result.returncode == 0, f"exit status {result.returncode}, expected 0",
          result.stderr.decode("cp932", errors="replace"))
    check(result.stderr == b"", "something on standard error", result.stderr)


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

# --- the clipboard's hold, undelivered text, Unicode out -----------------

# Every kind of character, a zero unit inside: nuvop's text ends there.
EVERY_KIND = "ASCII 日本語 ｶﾀｶﾅ\r\ncafé Ñ 한국 😀 東京\r\n"
EVERY_KIND_PLACED = EVERY_KIND + "\0after the zero"
# What the system's own conversion to code page 932 makes of it (best fit
# for the accented letters, "?" for each unit it has no character for).
EVERY_KIND_ANSI = ("ASCII 日本語 ｶﾀｶﾅ\r\ncafe N ?? ?? 東京\r\n").encode("cp932")


def place_unicode(text):
    result = wine(tools.clipview, "unicode", "-", stdin=text.encode("utf-16-le").hex().encode())
    check(result.returncode == 0, "clipview unicode failed", result.stderr)


def on_console(command_line, code_page, keys=b"", locale=None, encoding="cp932", utf16=False):
    """Runs command_line (encoded in encoding) on a window console of its own
    under code page code_page, and the LANG locale if given; gives (exit
    status, the console's lines as text)."""
    screen, status = scratch_path("nuvop_screen.txt"), scratch_path("nuvop_status.txt")
    for path in (screen, status):
        if os.path.exists(path):
            os.remove(path)
    result = wine(tools.console_type, "--screen=" + windows_path(screen),
                  "--status=" + windows_path(status), f"--codepage={code_page}",
                  ("--cmdline-utf8-hex=" if utf16 else "--cmdline-hex=")
                  + command_line.encode("utf-8" if utf16 else encoding).hex(),
                  *(["--keys-hex=" + keys.hex()] if keys else []), locale=locale)
    check(result.returncode == 0, f"console_type failed with {result.returncode}", result.stderr)
    with open(screen, "rb") as f:
        lines = f.read().decode("utf-16-le")
    with open(status) as f:
        code = int(f.read().split()[1], 16)
    os.remove(screen)
    os.remove(status)
    # The cursor's line, empty after a last line end, is no line of the text.
    return code, lines.rstrip("\n") + "\n"


def renamed_copy_shows_its_unicode_name_on_a_console():
    """Copies named with characters the ANSI code page lacks: on a console the
    usage line and the notice show the name itself, not "??". (Into a file or
    a pipe the screen stays its Shift_JIS bytes, the name in its ANSI form:
    the unit tables hold that.)"""
    folder = scratch_path("unicode_names")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        for program, name, usage in [(tools.nuvop, "한국", "[/?] [/U]"),
                                     (tools.nuvo, "한국어", "[/?[?]]")]:
            copy = os.path.join(folder, name + ".exe")
            shutil.copyfile(program, copy)
            code, lines = on_console(f'"{windows_path(copy)}" /?', 932, utf16=True)
            check(code == 0, f"{name}: exit status {code:#x}", lines)
            check(f"{name} {usage}" in lines, f"{name}: the usage line does not name it", lines)
            check(f'( "{name}.exe" is not original name )' in lines,
                  f"{name}: the notice does not name it", lines)
            check('"??' not in lines and not lines.startswith("??"),
                  f"{name}: question marks for the name on the console", lines)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def picture_to_a_console_is_a_report():
    """PNG bytes on a screen are noise: nuvop /P on a console reports and
    writes nothing of the picture."""
    clipview("picture")
    code, lines = on_console(nuvop_line("/P"), 932)
    check(code == 1, f"exit status {code:#x}", lines)
    check("画像は画面に書き出すことができません" in lines, "no report on the console", lines)
    check("PNG" not in lines, "PNG bytes on the console", lines)


def screen_of(text):
    """text as a console shows it: CR LF as line ends, trailing spaces gone."""
    return "".join(line.rstrip(" ") + "\n" for line in text.split("\r\n")[:-1])


def nuvop_line(arguments=""):
    return f'"{windows_path(tools.nuvop)}" {arguments}'.rstrip()


def slow_reader_leaves_the_clipboard_free():
    text = b"".join(b"%07d slow reader\r\n" % i for i in range(550000))
    wine(tools.nuvo, stdin=text)
    started = time.monotonic()
    nuvop = subprocess.Popen([WINE_RUN, tools.nuvop], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        # Once the first bytes wait in the pipe, nuvop has its text.
        ready, _, _ = select.select([nuvop.stdout], [], [], TIMEOUT)
        check(ready, "nuvop.exe wrote nothing")
        opener = wine(tools.clipview, "open-within", "1")
        seen = time.monotonic() - started
        print(f"another program opened the clipboard {seen:.2f} s after nuvop.exe started "
              f"({opener.stdout.decode().strip()} ms of trying)")
        check(opener.returncode == 0, "another program could not open the clipboard within 1 s "
              "while nuvop.exe's reader slept", opener.stdout)
        time.sleep(max(0.0, 10 - (time.monotonic() - started)))
        out, err = nuvop.communicate(timeout=TIMEOUT)
    finally:
        if nuvop.returncode is None:
            nuvop.kill()
    check(nuvop.returncode == 0 and err == b"", f"exit status {nuvop.returncode}", err)
    check(out == text, f"wrong bytes: {len(out)} of {len(text)}")


def promised_text_never_delivered():
    # An owner that takes its messages and declines to render: the system
    # gives null at once, with CF_TEXT still listed.
    owner = subprocess.Popen([WINE_RUN, tools.clipview, "promise", "8"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        check(owner.stdout.readline() == b"promised\n", "clipview did not promise")
        for arguments in ["", "/U"]:
            result = run_nuvop(*arguments.split())
            check(result.stdout == b"", f"{arguments}: something on standard output",
                  result.stdout)
            check_nuvop_report(result, "Exception", NOT_DELIVERED)
    finally:
        owner.communicate(timeout=TIMEOUT)
    # An owner that takes no messages: Wine's GetClipboardData waits as long as
    # that owner lives (no bound of its own seen in 100 s); when the owner
    # ends, its promise goes with it, and nothing is on the clipboard.
    owner = subprocess.Popen([WINE_RUN, tools.clipview, "promise-silent", "3"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    try:
        check(owner.stdout.readline() == b"promised\n", "clipview did not promise")
        started = time.monotonic()
        result = run_nuvop()
        print(f"nuvop.exe waited {time.monotonic() - started:.1f} s for the silent owner")
    finally:
        owner.communicate(timeout=TIMEOUT)
    check_output(result, b"", "silent owner gone")


def promised_file_list_never_delivered():
    # An owner that promises a file list alone, no text, and declines to
    # render it: the list is there and cannot be had, which is neither an
    # empty clipboard nor a busy one. /U reads the list too.
    owner = start_owner("promise-files", "20")
    try:
        formats = clipview("formats")
        check(formats == "15 CF_HDROP\n", "the owner's promise is not a file list alone",
              formats)
        for arguments in ["", "/U"]:
            result = unchanged_by(lambda: run_nuvop(*arguments.split()))
            check(result.stdout == b"", f"{arguments}: something on standard output",
                  result.stdout)
            check(result.returncode == 1, f"{arguments}: exit status {result.returncode}",
                  result.stderr.decode("cp932", errors="replace"))
            check_nuvop_report(result, "Exception", FILES_NOT_DELIVERED)
    finally:
        end_owner(owner)


def every_kind_of_character():
    place_unicode(EVERY_KIND_PLACED)
    check_output(unchanged_by(run_nuvop), EVERY_KIND_ANSI, "CF_TEXT to a pipe")
    path = scratch_path("nuvop_utf8.txt")
    try:
        for switch in ["/U", "-u", "+Utf8", "/u"]:
            with open(path, "wb") as out:
                result = unchanged_by(lambda: run_nuvop(switch, stdout=out))
            with open(path, "rb") as out:
                result.stdout = out.read()
            check_output(result, EVERY_KIND.encode("utf-8"), f"{switch} to a file")
    finally:
        os.remove(path)
    check_output(run_nuvop("/U"), EVERY_KIND.encode("utf-8"), "/U to a pipe")
    for code_page in (932, 65001, 437):
        for arguments in ["", "/U"]:
            code, lines = on_console(nuvop_line(arguments), code_page)
            check(code == 0, f"console {code_page} {arguments}: exit status {code:#x}")
            check(lines == screen_of(EVERY_KIND), f"console {code_page} {arguments}: wrong characters",
                  repr(screen_of(EVERY_KIND)), repr(lines))


def ill_formed_utf16_to_utf8():
    for units, expected in [
            ("a\ud83db", "a\ufffdb"), ("\ude00x", "\ufffdx"), ("end\ud83d", "end\ufffd"),
            ("\ude00\ud83d", "\ufffd\ufffd"), ("\ud83d\ud83d\ude00", "\ufffd😀")]:
        clipview("unicode", units.encode("utf-16-le", "surrogatepass").hex())
        check_output(run_nuvop("/U"), expected.encode("utf-8"), repr(units))


def surrogate_pair_at_a_console_write_boundary():
    # nuvop hands the console at most 16384 units at once: the pair sits on
    # that edge, its first unit the piece's last.
    text = "a" * 16383 + "😀end"
    place_unicode(text)
    code, lines = on_console(nuvop_line(), 437)
    check(code == 0, f"exit status {code:#x}")
    shown = lines.replace("\n", "")
    check(shown.endswith("a" * 300 + "😀end"), "the pair did not come out whole",
          repr(shown[-40:]))


def help_screen_and_reports_on_consoles():
    nuvo = f'"{windows_path(tools.nuvo)}"'
    screens = {name: fixtures[name].decode("cp932") for name in ["short.txt", "detailed.txt",
                                                                 "nuvop.txt"]}
    report = re.compile(r"Exception がモジュール (nuvop?\.exe) の [0-9A-F]{8} で発生しました。\n"
                        r"クリップボードを開くことができません\.\n")
    for code_page in (932, 65001, 437):
        for line, screen in [(nuvo + " /?", "short.txt"), (nuvo + " /??", "detailed.txt"),
                             (nuvop_line("/?"), "nuvop.txt")]:
            code, lines = on_console(line, code_page)
            check(code == 0, f"{code_page} {line}: exit status {code:#x}")
            check(lines == screen_of(screens[screen]), f"{code_page} {line}: wrong screen",
                  repr(lines))
        fill_clipboard()
        with clipboard_held():
            failures = [(name, *on_console(line, code_page, keys)) for name, line, keys in [
                ("nuvop.exe", nuvop_line(), b""), ("nuvo.exe", nuvo, b"x\r\x1a\r")]]
        for name, code, lines in failures:
            check(code == 1, f"{code_page} {name}: exit status {code:#x}")
            match = report.search(lines)
            check(match is not None and match.group(1) == name,
                  f"{code_page} {name}: no readable report", repr(lines))


def copy_named(program, folder, name):
    """A copy of program named name, in a folder of its own beside the prefix."""
    folder = scratch_path(folder)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    copy = os.path.join(folder, name)
    shutil.copyfile(program, copy)
    return folder, copy


def help_screen_of_a_long_double_byte_name_on_a_console():
    # The screen's lines reach the console through a 128-byte buffer: a name
    # of 130 bytes, at either parity, puts a character across the buffer's end.
    for name in ["東" * 65, "a" + "東" * 65]:
        folder, copy = copy_named(tools.nuvo, "nuvo_long_name", name + ".exe")
        try:
            code, lines = on_console(f'"{windows_path(copy)}" /?', 932)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        check(code == 0, f"{len(name)} characters: exit status {code:#x}")
        # The console wraps the long lines; the characters stay in order.
        shown = re.sub(r"\s", "", lines)
        check(shown.count(name) == 2 and shown.count(name + ".exe") == 1,
              f"{len(name)} characters: the name is not shown whole in the usage line and "
              "the notice", repr(lines))


def console_report_names_the_program_in_the_ansi_code_page():
    # Under a locale whose ANSI and OEM code pages differ (1252 and 437) the
    # report on a console is decoded from the ANSI code page it was built in:
    # café, not the OEM reading of the same byte (cafΘ).
    folder, copy = copy_named(tools.nuvop, "nuvop_latin_name", "café.exe")
    try:
        fill_clipboard()
        with clipboard_held():
            code, lines = on_console(f'"{windows_path(copy)}"', 437, locale="C.UTF-8",
                                     encoding="cp1252")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    check(code == 1, f"exit status {code:#x}")
    match = re.search(r"^Exception \S+ (\S+\.exe) \S+ [0-9A-F]{8} ", lines, re.MULTILINE)
    check(match is not None and match.group(1) == "café.exe",
          "the report does not name café.exe", repr(lines))


def reader_that_closes_early():
    text = b"".join(b"%07d line\r\n" % i for i in range(300000))
    wine(tools.nuvo, stdin=text)
    # The Unicode text as UTF-8 is the same ASCII bytes.
    for arguments in ["", "/U"]:
        nuvop = subprocess.Popen([WINE_RUN, tools.nuvop, *arguments.split()],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        first = nuvop.stdout.read(100)
        nuvop.stdout.close()
        err = nuvop.stderr.read()
        nuvop.wait(timeout=TIMEOUT)
        check(first == text[:100], f"{arguments}: wrong first bytes", first)
        check(nuvop.returncode == 0, f"{arguments}: exit status {nuvop.returncode}", err)
        check(err == b"", f"{arguments}: something on standard error", err)


def file_that_cannot_be_written():
    wine(tools.nuvo, stdin=b"y" * 200000 + b"\n")
    path = scratch_path("nuvop_full.txt")
    try:
        # A full file, as Wine can make one.
        result = subprocess.run(["bash", "-c", 'trap "" XFSZ; ulimit -f 64; exec "$0" "$1" > "$2"',
                                 WINE_RUN, tools.nuvop, path], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=TIMEOUT)
    finally:
        os.remove(path)
    check_nuvop_report(result, "EInOutError",
                       f"I/O エラー ({wine_error('write_beyond_the_file_size_limit')}).")

# --- file lists, LF line ends, the list of formats ------------------------

# Paths as a file manager leaves them: one outside code page 932, one with a
# second byte 5C (表), one on a share.
WIDE_NAMES = ["C:\\Users\\me\\日本語.txt", "D:\\café 😀 한.txt", "\\\\server\\share\\ｶﾀｶﾅ 表示.doc"]
# The same as the system converts them for CF_TEXT: best fit, or "?" for each
# unit it has no character for.
WIDE_NAMES_ANSI = ["C:\\Users\\me\\日本語.txt", "D:\\cafe ?? ?.txt",
                   "\\\\server\\share\\ｶﾀｶﾅ 表示.doc"]
ANSI_NAMES = ["C:\\x.txt", "C:\\表示\\y.txt", "E:\\ｶﾀｶﾅ"]


def files(form, names):
    """clipview's item for a file list in form "wide" or "ansi"."""
    encoding = "utf-16-le" if form == "wide" else "cp932"
    return f"files-{form}:" + "".join(name + "\0" for name in names + [""]).encode(encoding).hex()


def text_item(text):
    return "text:" + text.encode("cp932").hex()


def lines(names, encoding):
    return b"".join(name.encode(encoding) + b"\r\n" for name in names)


TEXT_BESIDE_FILES = "テキストが先\r\nlone\rCR\r\n"

# name, what clipview places, what nuvop writes in the ANSI code page, the
# same in UTF-8 (with /U). /L is the same with every CR LF an LF.
FILE_LISTS = [
    ("wide_names", [files("wide", WIDE_NAMES)], lines(WIDE_NAMES_ANSI, "cp932"),
     lines(WIDE_NAMES, "utf-8")),
    ("ansi_names", [files("ansi", ANSI_NAMES)], lines(ANSI_NAMES, "cp932"),
     lines(ANSI_NAMES, "utf-8")),
    # A text wins over the files beside it, placed after it or before.
    ("text_beside_files", [text_item(TEXT_BESIDE_FILES), files("wide", WIDE_NAMES)],
     TEXT_BESIDE_FILES.encode("cp932"), TEXT_BESIDE_FILES.encode("utf-8")),
    ("files_beside_text", [files("ansi", ANSI_NAMES), text_item(TEXT_BESIDE_FILES)],
     TEXT_BESIDE_FILES.encode("cp932"), TEXT_BESIDE_FILES.encode("utf-8")),
    ("empty_file_list", [files("wide", [])], b"", b""),
    # A name that ends in a lead byte: its bytes as they are, and under /U
    # the cut-off character as U+FFFD, its line end kept.
    ("ansi_name_cut_off_after_a_lead_byte",
     ["drop:" + (bytes([20, 0, 0, 0]) + bytes(16) + b"C:\\x\x81\0C:\\y\0\0").hex()],
     b"C:\\x\x81\r\nC:\\y\r\n", "C:\\x\ufffd\r\nC:\\y\r\n".encode("utf-8")),
    ("empty_clipboard", [], b"", b""),
    ("picture_only", ["picture"], b"", b""),
    ("registered_format_only", ["registered:NuvoTestPrivate:010203"], b"", b""),
]


def place(items):
    if items:
        clipview("place", *items)
    else:
        clipview("empty")


def file_list_in_every_form(name, items, ansi, utf8):
    place(items)
    for arguments, expected in [("", ansi), ("/U", utf8), ("/L", ansi.replace(b"\r\n", b"\n")),
                                ("-u +lf", utf8.replace(b"\r\n", b"\n"))]:
        check_output(unchanged_by(lambda: run_nuvop(*arguments.split())), expected,
                     f"{name} {arguments}")
    # The formats as clipview names them, nothing rendered for the list.
    formats = clipview("formats").encode("ascii")
    for arguments, line_end in [("/F", b"\r\n"), ("/f /U", b"\r\n"), ("-Formats /L", b"\n")]:
        check_output(unchanged_by(lambda: run_nuvop(*arguments.split())),
                     formats.replace(b"\n", line_end), f"{name} {arguments}")


# Blocks of another program that are no file list: the names said to start
# past the block, inside the header, or at its end; no header at all; names
# or the list without their closing zeros, ANSI and wide.
def drop(start, wide, names):
    return "drop:" + (bytes([start, 0, 0, 0]) + bytes(12) + bytes([wide, 0, 0, 0]) + names).hex()


UNREADABLE_LISTS = [
    ("names_past_the_block", drop(200, 0, b"C:\\a\0\0")),
    ("names_inside_the_header", drop(8, 0, b"C:\\a\0\0")),
    ("names_at_the_block_end", drop(20, 0, b"")),
    ("shorter_than_its_header", "drop:" + bytes([20, 0, 0, 0, 0, 0]).hex()),
    ("list_without_its_last_zero", drop(20, 0, b"C:\\a\0C:\\b")),
    ("wide_name_without_its_zero", drop(20, 1, "C:\\a".encode("utf-16-le"))),
]


def unreadable_file_lists_are_reported():
    """Not a success with nothing written: the files asked for are not there."""
    for name, item in UNREADABLE_LISTS:
        clipview("place", item)
        for arguments in ["", "/U", "/L"]:
            result = unchanged_by(lambda: run_nuvop(*arguments.split()))
            where = f"{name} {arguments}"
            check(result.stdout == b"", f"{where}: something on standard output",
                  result.stdout[:200])
            check(result.returncode == 1, f"{where}: exit status {result.returncode}",
                  result.stderr.decode("cp932", errors="replace"))
            check_nuvop_report(result, "Exception", FILES_UNREADABLE)


def formats_of_a_promise_ask_for_nothing():
    # An owner that takes no messages: asking it for data would wait for as
    # long as it lives, and it is still there when the list is written.
    owner = subprocess.Popen([WINE_RUN, tools.clipview, "promise-silent", "30"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    try:
        check(owner.stdout.readline() == b"promised\n", "clipview did not promise")
        result = run_nuvop("/F")
        check(owner.poll() is None, "nuvop.exe /F waited for the owner to end")
        formats = clipview("formats").encode("ascii")
    finally:
        owner.kill()
        owner.communicate(timeout=TIMEOUT)
    # The system lists the text forms it would make from the promised one.
    check(formats.startswith(b"1 CF_TEXT\n"), "clipview lists no promised CF_TEXT", formats)
    check_output(result, formats.replace(b"\n", b"\r\n"), "/F")


def lf_line_ends_of_text():
    # Lone CRs as another program may leave them, through CF_TEXT and through
    # CF_UNICODETEXT.
    text = "一行目\r\n\r\nlone\rCR\r\r\nlast\r"
    clipview("place", text_item(text))
    for arguments, expected in [("/L", text.encode("cp932")), ("/U /L", text.encode("utf-8"))]:
        check_output(unchanged_by(lambda: run_nuvop(*arguments.split())),
                     expected.replace(b"\r\n", b"\n"), arguments)
    # CR LFs split between the pieces that nuvop copies and writes: CRs at the
    # ends of the first 64 KiB, of 8 Mi units and of 16 MiB.
    placed, at = b"", 0
    for cr in [65535, (8 << 20) - 1, (16 << 20) - 1]:
        placed += b"%07d" % at + b"x" * (cr - at - 7) + b"\r\n"
        at = cr + 2
    placed += b"end\r\n"
    result = wine(tools.nuvo, stdin=placed.replace(b"\r\n", b"\n"))
    check(result.returncode == 0, "nuvo.exe failed", result.stderr)
    for arguments in ["/L", "/U /L"]:
        check_output(run_nuvop(*arguments.split()), placed.replace(b"\r\n", b"\n"), arguments)


def file_list_on_console():
    for items, names in [([files("wide", WIDE_NAMES)], WIDE_NAMES),
                         ([files("ansi", ANSI_NAMES)], ANSI_NAMES)]:
        clipview("place", *items)
        for code_page in (932, 437):
            for arguments in ["", "/L"]:
                code, shown = on_console(nuvop_line(arguments), code_page)
                check(code == 0, f"console {code_page} {arguments}: exit status {code:#x}")
                check(shown == "".join(name + "\n" for name in names),
                      f"console {code_page} {arguments}: wrong paths", repr(shown))
    code, shown = on_console(nuvop_line("/F"), 437)
    check(code == 0 and shown == "15 CF_HDROP\n", "console /F: wrong list", repr(shown))



def utf8_at_the_length_boundaries():
    # Each side of every change in the length of a UTF-8 sequence.
    text = "\u007f\u0080 \u07ff\u0800 \uffff\U00010000 \U0010ffff\ufffd"
    place_unicode(text)
    check_output(run_nuvop("/U"), text.encode("utf-8"), "/U")


# --- owners that render late, or never ---------------------------------------

def start_owner(*arguments, stdin=b"", ready=b"promised\n"):
    """clipview.exe as the clipboard's owner, once it has said ready."""
    owner = subprocess.Popen([WINE_RUN, tools.clipview, *arguments], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    owner.stdin.write(stdin)
    owner.stdin.close()
    line = owner.stdout.readline()
    if line != ready:
        owner.kill()
        _, err = owner.communicate(timeout=TIMEOUT)
        raise CaseFailed(f"clipview {' '.join(arguments)} said {line!r}, not {ready!r}\n"
                         + err.decode(errors="replace"))
    return owner


def end_owner(owner):
    if owner.poll() is None:
        owner.kill()
    owner.wait(timeout=TIMEOUT)


def check_given_up(result, waited, bound, what, message=None):
    """nuvop.exe gave up on the owner within bound seconds and a margin, with
    its own report (message, else the text's), and left the clipboard free
    for the next program."""
    check(result.stdout == b"", f"{what}: something on standard output", result.stdout)
    check_nuvop_report(result, "Exception", message or NOT_DELIVERED)
    check(waited < bound + 10, f"{what}: nuvop.exe ended {waited:.1f} s after its start, "
          f"its bound is {bound} s")
    opener = wine(tools.clipview, "open-within", "2")
    check(opener.returncode == 0, f"{what}: the clipboard stayed busy after nuvop.exe ended",
          opener.stdout)
    print(f"{what}: given up after {waited:.1f} s, then another program "
          f"{opener.stdout.decode().strip()} ms")


def owner_that_never_renders_is_given_up():
    for mode, arguments in [("promise-silent", ""), ("promise-stuck", ""),
                            ("promise-silent", "/U")]:
        owner = start_owner(mode, "60")
        try:
            started = time.monotonic()
            result = run_nuvop(*arguments.split(), program=tools.nuvop_short_wait)
            waited = time.monotonic() - started
            check_given_up(result, waited, SHORT_WAIT, f"{mode} {arguments}".strip())
        finally:
            end_owner(owner)


def html_and_rtf_owners_given_up():
    """An owner that never renders its HTML or RTF is given up on at the
    bound, as for a text, with the report of what was asked for."""
    for name, switch, message in [
            ("HTML Format", "/M", "クリップボードの所有者から HTML を受け取ることができません."),
            ("Rich Text Format", "/R", "クリップボードの所有者から RTF を受け取ることができません.")]:
        owner = start_owner("promise-registered-silent", name, "60")
        try:
            started = time.monotonic()
            result = run_nuvop(switch, program=tools.nuvop_short_wait)
            waited = time.monotonic() - started
            check_given_up(result, waited, SHORT_WAIT, switch, message)
        finally:
            end_owner(owner)


def html_and_rtf_on_a_console():
    """A console shows HTML as its characters (UTF-8 decoded) and RTF's bytes
    through the ANSI code page, as they would show typed out."""
    block = html_format("<!--StartFragment--><p>東京 café</p><!--EndFragment-->".encode())
    clipview("place", "registered:HTML Format:" + block.hex(),
             "registered:Rich Text Format:" + b"{\\rtf1 \\'93\\'8c}\0".hex())
    for code_page in (932, 437):
        code, lines = on_console(nuvop_line("/M"), code_page)
        check(code == 0, f"console {code_page} /M: exit status {code:#x}", lines)
        check(lines == "<p>東京 café</p>\n", f"console {code_page} /M: other characters", repr(lines))
    code, lines = on_console(nuvop_line("/R"), 932)
    check(code == 0 and lines == "{\\rtf1 \\'93\\'8c}\n", "console /R: other characters",
          repr(lines))
    # The HTML is decoded 32 KiB at a time: a character on that edge stays whole.
    block = html_format(b"<!--StartFragment-->" + b"a" * 32767 + "東京end".encode() +
                        b"<!--EndFragment-->")
    placed = wine(tools.clipview, "place", "-",
                  stdin=("registered:HTML Format:" + block.hex() + "\n").encode())
    check(placed.returncode == 0, "clipview place - failed", placed.stderr)
    code, lines = on_console(nuvop_line("/M"), 932)
    shown = lines.replace("\n", "")
    check(code == 0 and shown.endswith("a" * 300 + "東京end"),
          "console /M: a character on a piece's edge did not come out whole", repr(shown[-40:]))


def answer_after_the_bound_is_never_written():
    """An owner that renders only after nuvop has given up: the report, and
    nothing of the late answer on standard output, not even once it comes
    while nuvop ends."""
    owner = start_owner("promise-late", str(SHORT_WAIT * 1000 + 1500), "30",
                        stdin=b"the late answer\r\n")
    try:
        started = time.monotonic()
        result = run_nuvop(program=tools.nuvop_short_wait)
        waited = time.monotonic() - started
        time.sleep(max(0.0, SHORT_WAIT + 3 - (time.monotonic() - started)))
    finally:
        end_owner(owner)
    check(b"late answer" not in result.stdout + result.stderr,
          "the late answer was written after the report", result.stdout, result.stderr)
    check_given_up(result, waited, SHORT_WAIT, "answer after the bound")


def never_rendered_within_the_full_bound():
    # The shipped nuvop.exe waits as long as Windows does, and not much more.
    owner = start_owner("promise-silent", "90")
    try:
        started = time.monotonic()
        result = run_nuvop()
        waited = time.monotonic() - started
        check(waited >= FULL_WAIT - 1, f"nuvop.exe gave up after {waited:.1f} s, before "
              f"{FULL_WAIT} s", result.stderr)
        check_given_up(result, waited, FULL_WAIT, "silent owner")
    finally:
        end_owner(owner)


def owner_that_renders_late_is_waited_for():
    text = b"".join(b"%06d rendered late\r\n" % i for i in range(60000))
    owner = start_owner("promise-late", "3000", "60", stdin=text)
    try:
        result = run_nuvop()
    finally:
        end_owner(owner)
    check_output(result, text, "rendered after 3 s")


def unicode_the_system_cannot_deliver():
    # The owner offers CF_TEXT and CF_LOCALE and declines CF_UNICODETEXT, as
    # Wine's conversion of a text of a gigabyte does.
    long_text = "a" + "日本語のテキスト、" * 8000 + "\r\n"
    for name, placed, written, locale in [
            ("latin_through_its_locale", "café Ñ\r\n".encode("cp1252"), "café Ñ\r\n", "409"),
            ("shift_jis_through_its_locale", long_text.encode("cp932"), long_text, "411"),
            ("without_a_locale", "東京 ｶﾀｶﾅ\r\n".encode("cp932"), "東京 ｶﾀｶﾅ\r\n", "0"),
            # A text that ends in a lead byte ends in U+FFFD.
            ("cut_off_at_the_end", "末尾".encode("cp932") + b"\x81", "末尾\ufffd", "411"),
    ]:
        owner = start_owner("ansi-only", locale, "60", stdin=placed, ready=b"offered\n")
        try:
            result = run_nuvop("/U")
        finally:
            end_owner(owner)
        check_output(result, written.encode("utf-8"), name)


def busy_clipboard_is_tried_again():
    wine(tools.nuvo, stdin=b"tried again\n")
    # The holder lets go that long after nuvop's first attempt to open.
    listed = clipview("formats").encode("ascii").replace(b"\n", b"\r\n")
    for name, program, arguments, hold_ms, written in [
            ("nuvop_released_after_300_ms", tools.nuvop, [], 300, b"tried again\r\n"),
            ("nuvop_held_for_3_s", tools.nuvop, [], 3000, None),
            # The list of formats is tried again as the text is.
            ("nuvop_formats_released_after_300_ms", tools.nuvop, ["/F"], 300, listed),
            ("nuvop_formats_held_for_3_s", tools.nuvop, ["/F"], 3000, None),
            # nuvo keeps its one attempt.
            ("nuvo_released_after_300_ms", tools.nuvo, [], 300, None)]:
        holder = subprocess.Popen([WINE_RUN, tools.clipview, "hold-past-owner", str(hold_ms)],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        try:
            check(holder.stdout.readline() == b"holding\n", f"{name}: clipview did not hold")
            result = subprocess.run([WINE_RUN, program, *arguments], input=b"nuvo's input\n",
                                    capture_output=True, timeout=TIMEOUT)
            said, _ = holder.communicate(timeout=TIMEOUT)
        finally:
            if holder.poll() is None:
                holder.kill()
                holder.wait(timeout=TIMEOUT)
        check(said == b"released\n", f"{name}: the holder never saw the program try", said)
        if written is not None:
            check_output(result, written, name)
        else:
            check(result.stdout == b"", f"{name}: something on standard output", result.stdout)
            check(result.returncode == 1, f"{name}: exit status {result.returncode}",
                  result.stderr)
            check_report(result.stderr, "Exception", BUSY, module=os.path.basename(program))


CASES = {
    **{f"round_trip_{row[0]}": (lambda row=row: round_trip_gives_what_nuvo_placed(*row))
       for row in ROUND_TRIPS},
    **{f"file_list_{row[0]}": (lambda row=row: file_list_in_every_form(*row)) for row in FILE_LISTS},
    **{case.__name__: case for case in [
        output_to_a_file,
        unicode_text_comes_out_in_the_ansi_code_page,
        nothing_to_write,
        other_arguments_are_ignored,
        clipboard_held_open,
        refused_writes,
        help_screens,
        help_screen_into_a_reader_that_has_gone,
        slow_reader_leaves_the_clipboard_free,
        promised_text_never_delivered,
        unreadable_file_lists_are_reported,
        promised_file_list_never_delivered,
        every_kind_of_character,
        ill_formed_utf16_to_utf8,
        surrogate_pair_at_a_console_write_boundary,
        help_screen_and_reports_on_consoles,
        reader_that_closes_early,
        file_that_cannot_be_written,
        utf8_at_the_length_boundaries,
        help_screen_of_a_long_double_byte_name_on_a_console,
        console_report_names_the_program_in_the_ansi_code_page,
        owner_that_never_renders_is_given_up,
        never_rendered_within_the_full_bound,
        answer_after_the_bound_is_never_written,
        owner_that_renders_late_is_waited_for,
        unicode_the_system_cannot_deliver,
        busy_clipboard_is_tried_again,
        formats_of_a_promise_ask_for_nothing,
        lf_line_ends_of_text,
        picture_to_a_console_is_a_report,
        html_and_rtf_owners_given_up,
        html_and_rtf_on_a_console,
        renamed_copy_shows_its_unicode_name_on_a_console,
        file_list_on_console,
    ]},
}


def setup(options):
    tools.nuvop = options.nuvop
    tools.console_type = options.console_type
    tools.nuvop_short_wait = options.nuvop_short_wait
    for name in os.listdir(options.fixtures):
        with open(os.path.join(options.fixtures, name), "rb") as f:
            fixtures[name] = f.read()


def main():
    return run_case_main(__doc__.splitlines()[0], CASES,
                         ("nuvop", "console_type", "nuvop_short_wait", "fixtures"), setup)


if __name__ == "__main__":
    sys.exit(main())
