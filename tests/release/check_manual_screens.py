#!/usr/bin/python3
"""The usage screens that the manual and the README show must be the ones
nuvo.exe and nuvop.exe print: nuvo's detailed screen and name notices and
nuvop's screen and name notice in docs/nuvo11.txt, nuvo's short screen in
README.md.

Usage: check_manual_screens.py SOURCE_DIR NUVO_EXE NUVOP_EXE

Runs nuvo.exe under Wine through the runner named by NUVO_WINE_RUN.
"""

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
        faults.append(f"{what} differs from what nuvo.exe prints:")
        for number in range(max(len(shown), len(printed))):
            a = shown[number] if number < len(shown) else "<none>"
            b = printed[number] if number < len(printed) else "<none>"
            if a != b:
                faults.append(f"  line {number + 1}: shown {a!r}, printed {b!r}")


def main(argv):
    if len(argv) != 4:
        print("usage: check_manual_screens.py SOURCE_DIR NUVO_EXE NUVOP_EXE", file=sys.stderr)
        return 2
    source = pathlib.Path(argv[1])
    exe = pathlib.Path(argv[2])
    nuvop = pathlib.Path(argv[3])
    manual = (source / "docs/nuvo11.txt").read_bytes().decode("cp932").split("\r\n")
    readme = (source / "README.md").read_text(encoding="utf-8")
    faults = []

    compare("the detailed screen of nuvo11.txt",
            manual_block(manual, "詳しい使い方の画面 (nuvo /??) は次のとおりです。"),
            screen(exe, "/??"), faults)
    compare("the short screen of README.md", readme_block(readme, "`nuvo /?` prints"),
            screen(exe, "/?"), faults)

    short_line = "   [/??]          より詳細な使い方を表示する。"
    if short_line not in manual or short_line[2:] not in screen(exe, "/?"):
        faults.append(f"the short screen's line {short_line[2:]!r} is not in both the manual "
                      "and the program's short screen")

    compare("nuvop's screen of nuvo11.txt",
            manual_block(manual, "  nuvop /? の画面は次のとおりです。"), screen(nuvop, "/?"), faults)

    with tempfile.TemporaryDirectory() as folder:
        for program, name in ((exe, "copy2.exe"), (exe, "bramit.exe"), (nuvop, "paste.exe")):
            renamed = pathlib.Path(folder) / name
            shutil.copyfile(program, renamed)
            printed = screen(renamed, "/?")
            notices = [line for line in printed if line.startswith(" ( ")]
            shown = [line[2:] for line in manual if line.startswith(f'   ( "{name}"')]
            if not notices or shown != notices:
                faults.append(f"name notice for {name}: manual shows {shown!r}, "
                              f"program prints {notices!r}")

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("the screens in nuvo11.txt and README.md are the ones nuvo.exe and nuvop.exe print")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
