#!/usr/bin/env python3
"""Black-box tests of the help screen and the switches: the real nuvo.exe under Wine.

Each case runs nuvo.exe with a help request or the switches /H and /T, most
through launch.exe so that the raw command line is exact, and checks the exit
status, the bytes on standard output and standard error against the screens
that the build writes from src/command/screen_texts.txt, and what the clipboard holds afterwards. A help
screen that cannot be written is a row of fault_test.py.

    help_screen_test.py --list
    help_screen_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH --fixtures DIR CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import os
import shutil
import subprocess
import sys

from harness import (check, check_clipboard_kept, check_placed, fill_clipboard, launch,
                     run_case_main, scratch_path, tools, windows_path)

fixtures = {}


def screen(name, prog_name="nuvo", notice=""):
    """The expected screen for a program file whose base name is prog_name."""
    text = fixtures[name].replace(b"nuvo [/?[?]]", prog_name.encode("cp932") + b" [/?[?]]", 1)
    if notice:
        at = text.rindex(b"Copyright")
        text = text[:at] + notice.encode("cp932") + b"\r\n" + text[at:]
    return text


def run_to_file(arguments, name="stdout.txt"):
    """Runs nuvo.exe with standard output redirected to a file: (result, bytes)."""
    path = scratch_path("help_screen_" + name)
    with open(path, "wb") as out:
        result = launch(args=arguments, stdout=out)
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
    folder = scratch_path("help_screen_names")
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
            shutil.copyfile(tools.nuvo, copy)
            path = windows_path(copy)
            # The file is named as lpApplicationName, so that no ".exe" is added.
            result = launch(command_line=f'"{path}" /?', app=path)
            check_screen(result, result.stdout, screen("short", prog_name, notice), file_name)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def program_named_by_its_file_not_its_command_line():
    """The usage line names the program file that runs, whatever name starts
    the command line (CreateProcessA with an application name)."""
    for typed in ["other.exe", '"C:\\elsewhere\\copy2.exe"', "NUVO.EXE", "nuvo.com"]:
        result = launch(command_line=f"{typed} /?", app=windows_path(tools.nuvo))
        check_screen(result, result.stdout, screen("short"), f"{typed} as the command line's program")


def help_leaves_endless_stdin_and_clipboard_alone():
    fill_clipboard()
    endless = subprocess.Popen(["yes", "input"], stdout=subprocess.PIPE)
    try:
        result = launch(args="/H /?", stdin=endless.stdout)
    finally:
        endless.kill()
        endless.wait()
    check_screen(result, result.stdout, screen("short"), "/H /?")
    check_clipboard_kept()


def head_switch_with_detailed_request():
    fill_clipboard()
    result = launch(args="/H /??", stdin=b"first\nsecond\n")
    check_screen(result, result.stdout, screen("detailed"), "/H /??")
    check_clipboard_kept()


def switches_choose_the_lines():
    lines = b"first\r\nsecond\nthird\n"
    for arguments, text in [("/H /T", b"first"), ("/T /H", b"first"), ("/t", b"third"),
                            ("-Head", b"first"), ("a b +T", b"third"), ('"/T"', b"third"),
                            ("x/H /?x /X", b"first\r\nsecond\r\nthird\r\n")]:
        result = launch(args=arguments, stdin=lines)
        check(result.returncode == 0, f"{arguments}: exit status {result.returncode}",
              result.stderr)
        check(result.stdout == b"" and result.stderr == b"", f"{arguments}: output",
              result.stdout, result.stderr)
        check_placed(text)


CASES = {case.__name__: case for case in [
    screens_into_a_file,
    program_file_names,
    program_named_by_its_file_not_its_command_line,
    help_leaves_endless_stdin_and_clipboard_alone,
    head_switch_with_detailed_request,
    switches_choose_the_lines,
]}


def load_fixtures(options):
    for name in ("short", "detailed"):
        with open(os.path.join(options.fixtures, name + ".txt"), "rb") as f:
            fixtures[name] = f.read()


def main():
    return run_case_main(__doc__.splitlines()[0], CASES, ["fixtures"], load_fixtures)


if __name__ == "__main__":
    sys.exit(main())
