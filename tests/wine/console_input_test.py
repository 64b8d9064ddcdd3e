#!/usr/bin/env python3
"""Typing at the console: the real nuvo.exe under Wine, reading what is typed.

Each row is a typed script and what the clipboard holds afterwards. Two ways
of typing, one per row, each where Wine is reliable:

- window: nuvo.exe in a console of its own (Wine's window console), and
  console_type.exe writing the keys into that console's input as key events.
  Ctrl+Z at the start of a line makes the read give no bytes there, as on
  Windows.
- terminal: nuvo.exe in Wine's terminal console, on a pseudo-terminal whose
  ISIG is cleared, so that the terminal passes Ctrl+C on as a byte. There a
  Ctrl+C makes the pending read give no bytes but raises no control event; in
  Wine's window console it raises the event but leaves the read pending, and
  keys typed after it no longer reach that read: nuvo.exe must end from its
  handler, at once. Windows does both. The terminal rows do both too: the
  Ctrl+C byte for the read, and console_type.exe (nuvo's parent on the same
  console) raising the event, before or after the read has returned.

A row with late Ctrl+C delays types one more Ctrl+C that long after its keys,
once per delay: right after the input has ended, each run either cancels with
the clipboard kept or places the text with status 0, whichever came first.

The exit status is read by console_type.exe, a Windows parent, since Wine
passes only its low 8 bits to a Unix one.

    console_input_test.py --list
    console_input_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH \
        --console_type CONSOLE_TYPE --probe PROBE CASE
"""
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import tty
import time
from dataclasses import dataclass

from harness import (PREFIX, TIMEOUT, WINE_RUN, CaseFailed, cancel_wait_ms, check,
                     check_clipboard_kept, check_placed, fill_clipboard, row_cases, run_case_main, tools,
                     windows_path)

CTRL_C, CTRL_Z, ENTER = "\x03", "\x1a", "\r"
CONTROL_C_EXIT = 0xC000013A

# A late Ctrl+C event comes this part of nuvo.exe's wait for it after the
# read has returned: late enough that a program taking the cut-short read for
# the end would have copied first, early enough to fall inside the wait on a
# busy machine.
LATE_EVENT_MS = round(cancel_wait_ms() * 0.4)
# Ctrl+C after the Ctrl+Z that ends typed input, one run each: from at once to
# a fifth past the program's wait for it.
SWEPT_CTRL_C_MS = tuple(round(cancel_wait_ms() * f) for f in (0, 0.2, 0.4, 0.6, 0.8, 0.96, 1.04, 1.2))

# One line longer than a console read (4 KiB), in a pattern that shows a
# piece lost, doubled or out of order.
LONG_LINE = "".join(f"{i:04d}." for i in range(1000))


@dataclass
class Row:
    name: str
    switches: str
    route: str          # "window", or "terminal" with the order of read and event
    keys: str = ""      # typed at the window console
    lines: tuple = ()   # typed at the terminal, each waited for in the echo
    text: bytes = None  # the clipboard afterwards; None: what it held before
    status: int = 0
    event_delay: int = 0  # ms from the Ctrl+C byte to the event, on the terminal
    late_ctrl_c: tuple = ()  # ms after the keys, one run each, at the window console


ROWS = [
    Row("whole_two_lines_then_ctrl_z", "", "window",
        keys="one" + ENTER + "two" + ENTER + CTRL_Z + ENTER, text=b"one\r\ntwo\r\n"),
    # Nothing after the first Enter: the run must end without waiting for more.
    Row("head_ends_at_first_enter", "/H", "window", keys="first" + ENTER, text=b"first"),
    Row("tail_gives_last_line", "/T", "window",
        keys="one" + ENTER + "two" + ENTER + CTRL_Z + ENTER, text=b"two"),
    Row("ctrl_z_inside_line_ends_input", "", "window",
        keys="abc" + CTRL_Z + "def" + ENTER, text=b"abc\r\n"),
    Row("line_longer_than_console_reads", "", "window",
        keys=LONG_LINE + ENTER + CTRL_Z + ENTER, text=LONG_LINE.encode() + b"\r\n"),
    Row("tail_line_longer_than_console_reads", "/T", "window",
        keys="short" + ENTER + LONG_LINE + ENTER + CTRL_Z + ENTER, text=LONG_LINE.encode()),
    # Wine leaves the read pending after the event, and later keys never
    # reach it: only the handler can end the run.
    Row("ctrl_c_after_a_line_ends_at_once", "", "window", keys="abc" + ENTER + CTRL_C,
        status=CONTROL_C_EXIT),
    # Through the wait after the cut-short read, into placement and after it.
    Row("ctrl_c_right_after_ctrl_z", "", "window", keys="typed" + ENTER + CTRL_Z + ENTER,
        text=b"typed\r\n", late_ctrl_c=SWEPT_CTRL_C_MS),
    # The read returns first and the event follows, as the handler's thread
    # may on Windows: at once, and late enough that taking the cut-short read
    # for the end would have copied before the event came; then the other order.
    Row("ctrl_c_read_returns_before_event", "", "terminal:read-first",
        lines=("first" + ENTER, "partial"), status=CONTROL_C_EXIT),
    Row("ctrl_c_event_comes_late", "", "terminal:read-first",
        lines=("first" + ENTER, "partial"), status=CONTROL_C_EXIT, event_delay=LATE_EVENT_MS),
    # The same at a delay fixed from outside: a wait of the program's own that
    # shrank would shrink the row above with it.
    Row("ctrl_c_event_100_ms_after_the_read", "", "terminal:read-first",
        lines=("first" + ENTER, "partial"), status=CONTROL_C_EXIT, event_delay=100),
    Row("ctrl_c_event_before_read_returns", "", "terminal:event-first",
        lines=("first" + ENTER, "partial"), status=CONTROL_C_EXIT),
    Row("ctrl_c_in_head_mode_before_first_enter", "/H", "terminal:read-first",
        lines=("partial",), status=CONTROL_C_EXIT),
]


def command_line(row):
    line = f'"{windows_path(tools.nuvo)}"'
    return (line + (" " + row.switches if row.switches else "")).encode("ascii")


def read_status(path):
    with open(path) as status:
        text = status.read().strip()
    check(text.startswith("exit 0x"), f"console_type gave no exit status: {text!r}")
    return int(text[len("exit 0x"):], 16)


def run_in_window_console(row, work, late_ctrl_c=None):
    status = os.path.join(work, "status")
    late = [] if late_ctrl_c is None else [f"--ctrl-c-after={late_ctrl_c}"]
    result = subprocess.run(
        [WINE_RUN, tools.console_type, "--window", "--cmdline-hex=" + command_line(row).hex(),
         "--keys-hex=" + row.keys.encode("ascii").hex(), *late,
         "--status=" + windows_path(status), f"--timeout={TIMEOUT}"],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        timeout=TIMEOUT + 30)
    check(result.returncode == 0, f"console_type exited {result.returncode}",
          "(3: nuvo.exe still waited for input)" if result.returncode == 3 else "",
          result.stderr.decode(errors="replace"))
    return read_status(status)


class Terminal:
    """console_type.exe --here on a pseudo-terminal with ISIG cleared."""

    def __init__(self, arguments):
        self.output = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                # Raw, as Wine's console sets its terminal too, and without
                # ISIG, which it keeps: every byte then reaches the console,
                # Ctrl+C included, and only the console echoes.
                tty.setraw(0)
                os.execv(WINE_RUN, [WINE_RUN, *arguments])
            finally:
                os._exit(127)
        self.code = None
        # Bytes typed before that would go through the line discipline.
        deadline = time.monotonic() + TIMEOUT
        while termios.tcgetattr(self.fd)[3] & termios.ICANON:
            check(time.monotonic() < deadline, "the terminal never became raw")
            time.sleep(0.01)

    def pump(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if ready:
            try:
                self.output += os.read(self.fd, 65536)
            except OSError:  # the terminal's last program has gone
                time.sleep(seconds)

    def wait_for_echo(self, text, start):
        deadline = time.monotonic() + TIMEOUT
        while self.output.find(text, start) < 0:
            check(time.monotonic() < deadline and self.poll() is None,
                  f"no echo of {text!r} on the terminal", self.output)
            self.pump(0.05)
        return self.output.find(text, start) + len(text)

    def type(self, text):
        os.write(self.fd, text.encode("ascii"))

    def poll(self):
        if self.code is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                self.code = os.waitstatus_to_exitcode(status)
        return self.code

    def wait(self):
        deadline = time.monotonic() + TIMEOUT + 30
        while self.poll() is None:
            if time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                check(False, "console_type did not end", self.output)
            self.pump(0.05)
        os.close(self.fd)
        return self.code


def wait_for_file(path):
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(path):
        check(time.monotonic() < deadline, f"{os.path.basename(path)} never appeared")
        time.sleep(0.01)


def run_in_terminal_console(row, work):
    status, when = os.path.join(work, "status"), os.path.join(work, "raise")
    terminal = Terminal([tools.console_type, "--here", "--cmdline-hex=" + command_line(row).hex(),
                         "--when=" + windows_path(when), f"--delay={row.event_delay}",
                         "--status=" + windows_path(status), f"--timeout={TIMEOUT}"])
    seen = 0
    for line in row.lines:
        terminal.type(line)
        # The console echoes a line while a read waits for it: once the last
        # echo is seen, nuvo.exe is inside the read that the Ctrl+C cuts short.
        seen = terminal.wait_for_echo(line.rstrip(ENTER).encode("ascii"), seen)
    if row.route == "terminal:read-first":
        terminal.type(CTRL_C)
        open(when, "w").close()
    else:
        open(when, "w").close()
        wait_for_file(when + ".raised")
        terminal.type(CTRL_C)
    code = terminal.wait()
    check(code == 0, f"console_type exited {code}", terminal.output)
    return read_status(status)


def run_late_ctrl_c(row, work):
    outcomes = []
    for delay in row.late_ctrl_c:
        fill_clipboard()
        status = run_in_window_console(row, work, delay)
        if status == CONTROL_C_EXIT:
            check_clipboard_kept()
            outcomes.append(f"{delay} ms: cancelled")
        else:
            check(status == 0, f"Ctrl+C {delay} ms late: exit status 0x{status:08X}",
                  "expected 0 or 0xC000013A", *outcomes)
            check_placed(row.text)
            outcomes.append(f"{delay} ms: placed")
    print(", ".join(outcomes))


def run_row(row):
    work = tempfile.mkdtemp(prefix="console_input_", dir=os.path.dirname(PREFIX))
    try:
        if row.late_ctrl_c:
            run_late_ctrl_c(row, work)
            return
        fill_clipboard()
        if row.route == "window":
            status = run_in_window_console(row, work)
        else:
            status = run_in_terminal_console(row, work)
        # Both are shown when both are wrong.
        problems = []
        if status != row.status:
            problems.append(f"exit status 0x{status:08X}, expected 0x{row.status:08X}")
        try:
            if row.text is None:
                check_clipboard_kept()
            else:
                check_placed(row.text)
        except CaseFailed as failure:
            problems.append(str(failure))
        check(not problems, "\n".join(problems))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def cancel_seen_by_the_reading_thread_ends_as_cancelled():
    # Either thread may end a cancelled run: the handler's, or the reading
    # one once it has seen the event (the rows above race the two). The probe
    # takes the reading thread's way alone: the failure path, with no report.
    work = tempfile.mkdtemp(prefix="console_input_", dir=os.path.dirname(PREFIX))
    try:
        screen, status = os.path.join(work, "screen"), os.path.join(work, "status")
        line = f'"{windows_path(tools.probe)}" cancel'.encode("ascii")
        result = subprocess.run(
            [WINE_RUN, tools.console_type, "--screen=" + windows_path(screen),
             "--status=" + windows_path(status), "--cmdline-hex=" + line.hex()],
            stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT + 30)
        check(result.returncode == 0, f"console_type exited {result.returncode}",
              result.stderr.decode(errors="replace"))
        code = read_status(status)
        with open(screen, "rb") as f:
            shown = f.read().decode("utf-16-le").strip()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    check(code == CONTROL_C_EXIT, f"exit status 0x{code:08X}, expected 0x{CONTROL_C_EXIT:08X}")
    check(shown == "", "something on the console", shown)


CASES = row_cases(ROWS, run_row)
CASES["cancel_seen_by_the_reading_thread_ends_as_cancelled"] = (
    cancel_seen_by_the_reading_thread_ends_as_cancelled)


if __name__ == "__main__":
    sys.exit(run_case_main(__doc__.splitlines()[0], CASES, ("console_type", "probe")))
