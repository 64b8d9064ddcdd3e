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


# --- tables: one case per row ------------------------------------------------

# name, arguments, the screen written to a file
SCREEN_ROWS = [
    ("slash_question", "/?", "short"),
    ("dash_question", "-?", "short"),
    ("plus_question", "+?", "short"),
    ("slash_help_upper", "/HELP", "short"),
    ("help_word", "help", "short"),
    ("bare_question", "?", "short"),
    ("slash_double_question", "/??", "detailed"),
    ("dash_triple_question", "-???", "detailed"),
    ("plus_double_question_then_text", "+??abc", "detailed"),
    ("bare_double_question_then_text", "??x", "detailed"),
    ("quoted_request_after_a_word", 'x "/?"', "short"),
    ("detailed_before_short", "/?? /?", "detailed"),
]

# name, the copy's file name, the usage line's program name, the notice line
FILE_NAME_ROWS = [
    ("upper_case_original", "NUVO.EXE", "NUVO", ""),
    ("other_name", "copy2.exe", "copy2", ' ( "copy2.exe" is not original name )'),
    ("old_name", "Bramit.Exe", "Bramit", ' ( "Bramit.Exe" was old name )'),
    ("two_dots", "nuvo.old.exe", "nuvo.old", ' ( "nuvo.old.exe" is not original name )'),
    ("no_extension", "nuvo", "nuvo", ' ( "nuvo" is not original name )'),
    # The second byte of 表 (95 5C) is the byte of "\".
    ("shift_jis_with_backslash_byte", "表示.exe", "表示", ' ( "表示.exe" is not original name )'),
]

# name, the program as the command line names it
TYPED_NAME_ROWS = [
    ("other_exe", "other.exe"),
    ("quoted_path_elsewhere", '"C:\\elsewhere\\copy2.exe"'),
    ("upper_case", "NUVO.EXE"),
    ("com_extension", "nuvo.com"),
]

SWITCH_LINES = b"first\r\nsecond\nthird\n"

# name, arguments, the text placed from SWITCH_LINES
SWITCH_ROWS = [
    ("head_wins_over_tail", "/H /T", b"first"),
    ("head_wins_when_second", "/T /H", b"first"),
    ("tail_lower_case", "/t", b"third"),
    ("head_word", "-Head", b"first"),
    ("tail_after_other_words", "a b +T", b"third"),
    ("quoted_tail", '"/T"', b"third"),
    ("letters_not_first_are_no_switches", "x/H /?x /X", b"first\r\nsecond\r\nthird\r\n"),
]


# --- cases ---------------------------------------------------------------

def screen_into_a_file(arguments, name):
    result, written = run_to_file(arguments)
    check_screen(result, written, screen(name), arguments)


def program_file_name(file_name, prog_name, notice):
    folder = scratch_path("help_screen_names")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        # Wine shows a UTF-8 Unix name to the program in its ANSI code page.
        copy = os.path.join(folder, file_name)
        shutil.copyfile(tools.nuvo, copy)
        path = windows_path(copy)
        # The file is named as lpApplicationName, so that no ".exe" is added.
        result = launch(command_line=f'"{path}" /?', app=path)
        check_screen(result, result.stdout, screen("short", prog_name, notice), file_name)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def program_named_by_its_file_not_its_command_line(typed):
    """The usage line names the program file that runs, whatever name starts
    the command line (CreateProcessA with an application name)."""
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


def switches_choose_the_lines(arguments, text):
    result = launch(args=arguments, stdin=SWITCH_LINES)
    check(result.returncode == 0, f"{arguments}: exit status {result.returncode}", result.stderr)
    check(result.stdout == b"" and result.stderr == b"", f"{arguments}: output",
          result.stdout, result.stderr)
    check_placed(text)


def rows(case, table):
    """One case per row of table: case(*row without its name), named
    <case>_<row name>."""
    return {f"{case.__name__}_{name}": (lambda row=row: case(*row)) for name, *row in table}


CASES = {
    **rows(screen_into_a_file, SCREEN_ROWS),
    **rows(program_file_name, FILE_NAME_ROWS),
    **rows(program_named_by_its_file_not_its_command_line, TYPED_NAME_ROWS),
    "help_leaves_endless_stdin_and_clipboard_alone": help_leaves_endless_stdin_and_clipboard_alone,
    "head_switch_with_detailed_request": head_switch_with_detailed_request,
    **rows(switches_choose_the_lines, SWITCH_ROWS),
}


def load_fixtures(options):
    for name in ("short", "detailed"):
        with open(os.path.join(options.fixtures, name + ".txt"), "rb") as f:
            fixtures[name] = f.read()


def main():
    return run_case_main(__doc__.splitlines()[0], CASES, ["fixtures"], load_fixtures)


if __name__ == "__main__":
    sys.exit(main())
