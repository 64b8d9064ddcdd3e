#!/usr/bin/env python3
"""Ctrl+C at a pipeline: the real nuvo.exe under Wine, its standard input a pipe.

control_sweep.exe makes a console, starts nuvo.exe on it with a pipe as
standard input and raises the Ctrl+C event at a chosen moment, many runs
over; each row says what every run of it must end with. A run either places
the whole text and ends with status 0, or keeps the earlier clipboard (its
text and a private format) and ends with 0xC000013A: never an empty
clipboard, never another status. Where the moment decides which of the two,
the row says so; around the opening of the clipboard either is right.

    control_event_test.py --list
    control_event_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH \
        --control_sweep CONTROL_SWEEP --placement_probe PLACEMENT_PROBE CASE
"""
import collections
import subprocess
import sys
from dataclasses import dataclass

from harness import (TIMEOUT, WINE_RUN, check, check_report, row_cases, run_case_main, tools,
                     windows_path, wine)

CONTROL_C_EXIT = 0xC000013A
CANCELLED = (f"0x{CONTROL_C_EXIT:08X}", "kept")
PLACED = ("0x00000000", "placed")
MIB = 1 << 20
# Steps of the moment after the end of the input or the opening of the
# clipboard: 21 runs from 0 to 2 ms.
STEP_US = 100
RUNS = 21


@dataclass
class Row:
    name: str
    size: int
    moment: str        # control_sweep.exe --moment
    outcomes: tuple    # what each run may end with
    runs: int = RUNS
    probe: str = ""    # placement_probe.exe's argument: it runs instead of nuvo.exe
    step_us: int = STEP_US
    offset_us: int = 0
    timeout: int = TIMEOUT  # seconds a run may last before it counts as a timeout


# An event in a program's first tens of milliseconds under Wine: Wine's
# start-up loses some (the program then waits for more input: a timeout, cut
# short here), its default handler takes others (status 0), and later ones
# reach nuvo's handler. Programs that set their handler as their first
# statement show the same mix. Whatever happens, the clipboard is kept.
LOST = ("timeout", "kept")
WINE_DEFAULT = ("0x00000000", "kept")

ROWS = [
    Row("early_ctrl_c_keeps_the_clipboard", MIB, "started", (CANCELLED, WINE_DEFAULT, LOST),
        runs=30, step_us=2000, offset_us=10000, timeout=3),
    Row("ctrl_c_while_reading_cancels", MIB, "reading", (CANCELLED,), runs=5),
    # Either the event wins before placement begins, or placement does and
    # the event waits for it.
    Row("ctrl_c_around_the_end_of_input", MIB, "ended", (CANCELLED, PLACED)),
    Row("ctrl_c_after_open_waits_for_placement", MIB, "opened", (PLACED,)),
    Row("ctrl_c_after_open_waits_for_a_large_placement", 10 * MIB, "opened", (PLACED,)),
    Row("ctrl_c_after_placement_changes_nothing", MIB, "placed", (PLACED,), runs=5),
    # The run lingers where the event must find it: after placement, before
    # the process ends; inside placement, once the clipboard is closed.
    Row("ctrl_c_after_placement_before_the_end_changes_nothing", MIB, "placed", (PLACED,),
        runs=3, probe="after"),
    Row("ctrl_c_that_waited_through_placement_changes_nothing", MIB, "placed", (PLACED,),
        runs=3, probe="during"),
]


def run_row(row):
    if row.probe:
        line = f'"{windows_path(tools.placement_probe)}" {row.probe}'.encode("ascii")
    else:
        line = f'"{windows_path(tools.nuvo)}"'.encode("ascii")
    result = wine(tools.control_sweep, "--cmdline-hex=" + line.hex(), f"--size={row.size}",
                  f"--moment={row.moment}", f"--runs={row.runs}", f"--step-us={row.step_us}",
                  f"--offset-us={row.offset_us}", f"--timeout={row.timeout}", stdin=b"",
                  timeout=(row.timeout + 10) * row.runs)
    check(result.returncode == 0, f"control_sweep exited {result.returncode}",
          result.stderr.decode(errors="replace"))
    runs = [line.split() for line in result.stdout.decode("ascii").splitlines()]
    check(len(runs) == row.runs, f"{len(runs)} runs reported, expected {row.runs}",
          result.stdout.decode("ascii"))
    outcomes = collections.Counter((words[3], words[5]) for words in runs)
    wrong = [" ".join(words) for words in runs if (words[3], words[5]) not in row.outcomes]
    check(not wrong, "runs that ended otherwise:", *wrong, f"all: {dict(outcomes)}")
    print(f"{row.name}: {dict(outcomes)}")


def console_closed_during_a_failing_placement():
    """The close event waits for placement; a placement that fails then
    ends the run with its report and status 1. The clipboard is held by
    another program, so that opening it fails."""
    holder = subprocess.Popen([WINE_RUN, tools.clipview, "hold", "20"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        check(holder.stdout.readline() == b"holding\n", "clipview did not hold the clipboard")
        result = wine(tools.placement_probe, "closed", stdin=b"text\n")
    finally:
        holder.kill()
        holder.wait(timeout=TIMEOUT)
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1",
          result.stderr.decode("cp932", errors="replace"))
    check_report(result.stderr, "Exception", "クリップボードを開くことができません.",
                 module="placement_probe.exe")


CASES = {**row_cases(ROWS, run_row),
         "console_closed_during_a_failing_placement": console_closed_during_a_failing_placement}


if __name__ == "__main__":
    sys.exit(run_case_main(__doc__.splitlines()[0], CASES, ("control_sweep", "placement_probe")))
