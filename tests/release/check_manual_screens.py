#!/usr/bin/python3
"""The usage screens that the manual and the README show must be the ones the
programs print: for each program of the build's list, the screen the manual
shows under its heading, the lines of a screen the manual quotes, the name
notices the manual shows for copies of the program under other names, and
the screen README.md shows.

Usage: check_manual_screens.py SOURCE_DIR PROGRAMS_JSON

PROGRAMS_JSON is the build's list of programs (programs.json). Runs the
programs under Wine through the runner named by NUVO_WINE_RUN.
"""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

RULE = "  " + "-" * 72


def screen(exe, argument):
    runner = os.environ["NUVO_WINE_RUN"]
    result = subprocess.run([runner, str(exe), argument], stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
    if result.returncode != 0:
        sys.exit(f"{exe.name} {argument} ended with status {result.returncode}: {result.stderr!r}")
    return result.stdout.decode("cp932").split("\r\n")[:-1]


def manual_block(lines, heading):
    """The lines between the two rules after heading, without their indent."""
    start = lines.index(heading)
    first = lines.index(RULE, start)
    last = lines.index(RULE, first + 1)
    return [line[2:] for line in lines[first + 1:last]]


def readme_block(text, lead):
    after = text[text.index(lead):]
    body = after[after.index("```text\n") + len("```text\n"):]
    return body[:body.index("```")].split("\n")[:-1]


def compare(what, shown, printed, faults):
    if shown != printed:
        faults.append(f"{what} differs from what the program prints:")
        for number in range(max(len(shown), len(printed))):
            a = shown[number] if number < len(shown) else "<none>"
            b = printed[number] if number < len(printed) else "<none>"
            if a != b:
                faults.append(f"  line {number + 1}: shown {a!r}, printed {b!r}")


def check_program(program, manual, readme, faults):
    exe = pathlib.Path(program["exe"])
    name = exe.name
    if program["manual_screen"]:
        argument, heading = program["manual_screen"]
        compare(f"{name} {argument} of nuvo11.txt", manual_block(manual, heading),
                screen(exe, argument), faults)
    if program["readme_screen"]:
        argument, lead = program["readme_screen"]
        compare(f"{name} {argument} of README.md", readme_block(readme, lead),
                screen(exe, argument), faults)
    if program["manual_line"]:
        argument, line = program["manual_line"]
        if line not in manual or line[2:] not in screen(exe, argument):
            faults.append(f"{name} {argument}: the line {line[2:]!r} is not in both the manual "
                          "and the program's screen")

    with tempfile.TemporaryDirectory() as folder:
        for other in program["notice_names"]:
            renamed = pathlib.Path(folder) / other
            shutil.copyfile(exe, renamed)
            printed = screen(renamed, "/?")
            notices = [line for line in printed if line.startswith(" ( ")]
            shown = [line[2:] for line in manual if line.startswith(f'   ( "{other}"')]
            if not notices or shown != notices:
                faults.append(f"name notice for {other}: manual shows {shown!r}, "
                              f"program prints {notices!r}")


def main(argv):
    if len(argv) != 3:
        print("usage: check_manual_screens.py SOURCE_DIR PROGRAMS_JSON", file=sys.stderr)
        return 2
    source = pathlib.Path(argv[1])
    programs = json.loads(pathlib.Path(argv[2]).read_text(encoding="utf-8"))
    manual = (source / "docs/nuvo11.txt").read_bytes().decode("cp932").split("\r\n")
    readme = (source / "README.md").read_text(encoding="utf-8")
    faults = []
    for program in programs:
        check_program(program, manual, readme, faults)

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("the screens in nuvo11.txt and README.md are the ones the programs print")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
