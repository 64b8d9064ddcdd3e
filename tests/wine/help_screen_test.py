#!/usr/bin/env python3
"""Black-box tests of the help screen and the switches: the real nuvo.exe under Wine.

Each case runs nuvo.exe with a help request or the switches /H and /T, most
through launch.exe so that the raw command line is exact, and checks the exit
status, the bytes on standard output and standard error against the screens
of tests/unit/fixtures/help, and what the clipboard holds afterwards.

    help_screen_test.py --list
    help_screen_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH --fixtures DIR CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import os
import shutil
import subprocess
import sys

import copy_run_test as bench
from copy_run_test import CaseFailed, check, check_clipboard_kept, check_placed, check_report

TIMEOUT = 60
fixtures = {}


def screen(name, prog_name="nuvo", notice=""):
    """The expected screen for a program file whose base name is prog_name."""
    text = fixtures[name].replace(b"nuvo [/?[?]]", prog_name.encode("cp932") + b" [/?[?]]", 1)
    if notice:
        at = text.rindex(b"Copyright")
        text = text[:at] + notice.encode("cp932") + b"\r\n" + text[at:]
    return text


def launch(command_line, *options, stdin=b"", stdout=subprocess.PIPE):
    """Runs a program through launch.exe with command_line as its exact raw line
    (str, written in cp932); without --app the line's first word is the program."""
    raw = command_line.encode("cp932")
    command = [bench.WINE_RUN, bench.tools.launch, *options, "--cmdline-hex=" + raw.hex()]
    kwargs = dict(stdout=stdout, stderr=subprocess.PIPE, timeout=TIMEOUT)
    if isinstance(stdin, bytes):
        return subprocess.run(command, input=stdin, **kwargs)
    return subprocess.run(command, stdin=stdin, **kwargs)


def nuvo_line(arguments):
    return f'"{bench.windows_path(bench.tools.nuvo)}" {arguments}'


def run_to_file(arguments, name="stdout.txt"):
    """Runs nuvo.exe with standard output redirected to a file: (result, bytes)."""
    path = os.path.join(os.path.dirname(bench.PREFIX), "help_screen_" + name)
    with open(path, "wb") as out:
        result = launch(nuvo_line(arguments), stdout=out)
    with open(path, "rb") as out:
        written = out.read()
    os.remove(path)
    return result, written


def check_screen(result, written, expected, what):
    check(result.returncode == 0, f"{what}: exit status {result.returncode}", result.stderr)
    check(result.stderr == b"", f"{what}: something on standard error", result.stderr)
    check(written == expected, f"{what}: wrong screen bytes",
          f"expected {expected!r}", f"got      {written!r}")


# --- cases ---------------------------------------------------------------

def screens_into_a_file():
    for arguments, name in [("/?", "short"), ("-?", "short"), ("+?", "short"),
                            ("/HELP", "short"), ("help", "short"), ("?", "short"),
                            ("/??", "detailed"), ("-???", "detailed"), ("+??abc", "detailed"),
                            ("??x", "detailed"), ('x "/?"', "short"), ("/?? /?", "detailed")]:
        result, written = run_to_file(arguments)
        check_screen(result, written, screen(name), arguments)


def program_file_names():
    folder = os.path.join(os.path.dirname(bench.PREFIX), "help_screen_names")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        for file_name, prog_name, notice in [
                ("NUVO.EXE", "NUVO", ""),
                ("copy2.exe", "copy2", ' ( "copy2.exe" is not original name )'),
                ("Bramit.Exe", "Bramit", ' ( "Bramit.Exe" was old name )'),
                ("nuvo.old.exe", "nuvo.old", ' ( "nuvo.old.exe" is not original name )'),
                ("nuvo", "nuvo", ' ( "nuvo" is not original name )'),
                # The second byte of 表 (95 5C) is the byte of "\".
                ("表示.exe", "表示", ' ( "表示.exe" is not original name )')]:
            # Wine shows a UTF-8 Unix name to the program in its ANSI code page.
            copy = os.path.join(folder, file_name)
            shutil.copyfile(bench.tools.nuvo, copy)
            path = bench.windows_path(copy)
            # The file is named as lpApplicationName, so that no ".exe" is added.
            result = launch(f'"{path}" /?', "--app-hex=" + path.encode("cp932").hex())
            check_screen(result, result.stdout, screen("short", prog_name, notice), file_name)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def help_leaves_endless_stdin_and_clipboard_alone():
    bench.fill_clipboard()
    endless = subprocess.Popen(["yes", "input"], stdout=subprocess.PIPE)
    try:
        result = launch(nuvo_line("/H /?"), stdin=endless.stdout)
    finally:
        endless.kill()
        endless.wait()
    check_screen(result, result.stdout, screen("short"), "/H /?")
    check_clipboard_kept()


def head_switch_with_detailed_request():
    bench.fill_clipboard()
    result = launch(nuvo_line("/H /??"), stdin=b"first\nsecond\n")
    check_screen(result, result.stdout, screen("detailed"), "/H /??")
    check_clipboard_kept()


def switches_choose_the_lines():
    lines = b"first\r\nsecond\nthird\n"
    for arguments, text in [("/H /T", b"first"), ("/T /H", b"first"), ("/t", b"third"),
                            ("-Head", b"first"), ("a b +T", b"third"), ('"/T"', b"third"),
                            ("x/H /?x /X", b"first\r\nsecond\r\nthird\r\n")]:
        result = launch(nuvo_line(arguments), stdin=lines)
        check(result.returncode == 0, f"{arguments}: exit status {result.returncode}",
              result.stderr)
        check(result.stdout == b"" and result.stderr == b"", f"{arguments}: output",
              result.stdout, result.stderr)
        check_placed(text)


def short_screen_into_a_closed_pipe():
    reader, writer = os.pipe()
    os.close(reader)
    try:
        result = launch(nuvo_line("/?"), stdout=writer)
    finally:
        os.close(writer)
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1", result.stderr)
    # Windows says 232 here.
    check_report(result.stderr, "EInOutError", "I/O エラー (233).")


def standard_output_missing():
    result = launch(nuvo_line("/??"), "--stdout=null")
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1", result.stderr)
    check(result.stdout == b"", "something on standard output", result.stdout)
    check_report(result.stderr, "EInOutError", "I/O エラー (105).")


CASES = {case.__name__: case for case in [
    screens_into_a_file,
    program_file_names,
    help_leaves_endless_stdin_and_clipboard_alone,
    head_switch_with_detailed_request,
    switches_choose_the_lines,
    short_screen_into_a_closed_pipe,
    standard_output_missing,
]}


def load_fixtures(options):
    for name in ("short", "detailed"):
        with open(os.path.join(options.fixtures, name + ".txt"), "rb") as f:
            fixtures[name] = f.read()


def main():
    return bench.run_case_main(__doc__.splitlines()[0], CASES, ["fixtures"], load_fixtures)


if __name__ == "__main__":
    sys.exit(main())
