#!/usr/bin/env python3
"""Black-box tests of nuvop.exe /W under Wine: every new clipboard text, as it is copied.

Each case starts nuvop.exe /W through watch_run.exe (a console of its own,
every run bounded in time and ended by a Ctrl+C event unless the case ends it
otherwise), waits until the watch writes a first text of the test's own,
then lets clip_writer.exe (and chain_neighbour.exe, xclip) act, and compares
the records written after that first one with the row's. The viewer chain's
rows run NUVOP_CHAIN, nuvop.exe built to take the chain although the system
has the listener; the rows of a late renderer NUVOP_SHORT_WAIT, built to give
up on it after 3 s.

    watch_test.py --list
    watch_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH --nuvop NUVOP
                  --clip_writer CLIP_WRITER --chain_neighbour CHAIN_NEIGHBOUR
                  --watch_run WATCH_RUN --nuvop_chain NUVOP_CHAIN
                  --nuvop_short_wait NUVOP_SHORT_WAIT CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import hashlib
import os
import re
import select
import subprocess
import sys
import time
from dataclasses import dataclass, field

from capacity_test import feed_nuvo
from harness import (SESSION, TIMEOUT, WINE_RUN, CaseFailed, check, check_report, clipview,
                     report_pattern, row_cases, run_case_main, scratch_path, tools, windows_path,
                     wine, wine_error)

CONTROL_C_EXIT = "0xC000013A"
# No run of a case lasts longer than this, whatever goes wrong (unless the
# case gives a limit of its own).
RUN_LIMIT = 90
NOT_DELIVERED = "クリップボードの所有者からテキストを受け取ることができません."
# How long nuvop.exe waits for a late renderer before its report, in seconds:
# the short-wait build and the shipped one.
SHORT_WAIT = 3
FULL_WAIT = 30


def hexed(text):
    return (text if isinstance(text, bytes) else text.encode("cp932")).hex()


def write(*steps, timeout=TIMEOUT):
    """Runs clip_writer.exe with steps ("text:...", ...) to its end."""
    result = wine(tools.clip_writer, *steps, timeout=timeout)
    check(result.returncode == 0,
          f"clip_writer {' '.join(steps)[:200]} failed with {result.returncode}",
          result.stderr.decode(errors="replace"))


def text(t):
    return "text:" + hexed(t)


def say_stop(process):
    """Writes the line that tells a tool (watch_run.exe, chain_neighbour.exe)
    to stop, and closes its standard input; once only."""
    if process.stdin is not None:
        try:
            process.stdin.write(b"stop\n")
            process.stdin.close()
        except (BrokenPipeError, ValueError):
            pass
        process.stdin = None


class Watch:
    """nuvop.exe with arguments, under watch_run.exe; its records on a pipe
    (or stdout, a file object), read as they come, and its standard error
    too. program: another build of nuvop.exe; chain: the one that takes the
    viewer chain; limit: watch_run.exe's bound on the run, in seconds."""

    def __init__(self, arguments="/W", chain=False, stdout=None, shell_prefix=None, program=None,
                 limit=RUN_LIMIT):
        switches = arguments.upper().split()
        self.end = b"\0" if "/Z" in switches else b"\n" if "/L" in switches else b"\r\n"
        self.limit = limit
        self.status_path = scratch_path("watch_status.txt")
        if os.path.exists(self.status_path):
            os.remove(self.status_path)
        if chain:
            check(program is None, "a watch on the chain runs nuvop_chain, no other program")
            program = tools.nuvop_chain
        line = f'"{windows_path(program or tools.nuvop)}" {arguments}'
        command = [WINE_RUN, tools.watch_run, "--cmdline-hex=" + line.encode("cp932").hex(),
                   "--status=" + windows_path(self.status_path), f"--timeout={limit}"]
        if shell_prefix:
            command = ["bash", "-c", shell_prefix + ' "$@"', "bash", *command]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE,
                                        stdout=stdout if stdout is not None else subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.output = b""
        self.start = 0
        # What the watch has written on standard error so far, read as it goes.
        self.errors = b""
        self.errors_open = True

    def read(self, seconds):
        """Takes what the watch has written within seconds (less once it
        has written something), on standard output and standard error."""
        streams = [self.process.stderr] if self.errors_open else []
        if self.process.stdout is not None and not self.process.stdout.closed:
            streams.append(self.process.stdout)
        if not streams:
            time.sleep(seconds)
            return
        ready, _, _ = select.select(streams, [], [], seconds)
        if self.process.stderr in ready:
            chunk = os.read(self.process.stderr.fileno(), 1 << 16)
            self.errors += chunk
            self.errors_open = chunk != b""
        if self.process.stdout in ready:
            self.output += os.read(self.process.stdout.fileno(), 1 << 20)

    def await_record(self, record, seconds=10):
        deadline = time.monotonic() + seconds
        while record + self.end not in self.output[self.start:]:
            left = deadline - time.monotonic()
            check(left > 0, f"no record {record!r} within {seconds} s",
                  f"written: {self.output!r}")
            check(self.process.poll() is None, "the watch ended early", self.ended())
            self.read(min(left, 0.1))

    def ready(self):
        """Copies texts of its own until the watch writes one; the records
        after it are the case's."""
        for k in range(60):
            primer = f"primer {k}".encode()
            write(text(primer))
            try:
                self.await_record(primer, seconds=0.5)
            except Exception:
                continue
            self.start = self.output.index(primer + self.end) + len(primer + self.end)
            return
        check(False, "the watch wrote none of the texts copied to start it", self.output,
              self.stderr_now())

    def records_until_marker(self, marker=b"end marker"):
        """The bytes written from the start of the case to a last text copied now."""
        write(text(marker))
        self.await_record(marker)
        at = self.output.index(marker + self.end, self.start)
        return self.output[self.start:at]

    def await_report(self, message, seconds):
        """Waits until standard error holds nuvop's report with message; the
        seconds it took."""
        pattern = re.compile(report_pattern("Exception", message, module="nuvop.exe"))
        started = time.monotonic()
        while not pattern.search(self.errors):
            left = started + seconds - time.monotonic()
            check(left > 0, f"no report within {seconds} s", f"standard error: {self.errors!r}")
            check(self.process.poll() is None, "the watch ended early", self.ended())
            self.read(min(left, 0.1))
        return time.monotonic() - started

    def ended(self):
        """What watch_run.exe said of an end, and the watch's standard error."""
        said = "no status"
        if os.path.exists(self.status_path):
            with open(self.status_path) as f:
                said = f.read().strip()
        return f"watch_run.exe: {said}; standard error: {self.stderr_now()!r}"

    def stderr_now(self):
        if self.process.poll() is not None and self.errors_open:
            self.errors += self.process.stderr.read()
            self.errors_open = False
        return self.errors

    def ctrl_c(self):
        """Has watch_run.exe raise the Ctrl+C event, leaving the pipe of the
        records as it is."""
        say_stop(self.process)

    def stop(self, event=True):
        """Ends the run (with Ctrl+C unless event is false): (nuvop's exit
        status as 0x%08X or "timeout", ms from the event to the end, all of
        its standard error)."""
        self.ctrl_c()
        rest, err = self.process.communicate(timeout=self.limit + 30)
        if rest:
            self.output += rest
        if err and self.errors_open:
            self.errors += err
        self.errors_open = False
        with open(self.status_path) as f:
            words = f.read().split()
        os.remove(self.status_path)
        return words[1], int(words[3]), self.errors

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        if self.process.poll() is None:
            try:
                self.stop()
            except Exception:
                self.process.kill()
                self.process.wait()


def framed(records, end=b"\r\n"):
    return b"".join(r + end for r in records)


def check_records(got, expected, what=""):
    check(got == expected, f"{what}: wrong records", f"expected {expected!r}", f"got      {got!r}")


def check_ctrl_c_status(status, err):
    check(status == CONTROL_C_EXIT, f"exit status {status} after Ctrl+C, expected {CONTROL_C_EXIT}",
          err.decode("cp932", errors="replace"))


def check_ended_by_ctrl_c(watch):
    status, ms, err = watch.stop()
    check_ctrl_c_status(status, err)
    check(err == b"", "something on standard error", err)
    # A watch still running 10 s after the event is ended by watch_run.exe,
    # whose status then says timeout: a hang fails the status above.
    print(f"ended {ms} ms after the Ctrl+C event")


# --- writers against records ---------------------------------------------------

@dataclass
class Writer:
    name: str
    writers: list           # each a list of clip_writer steps, one process each
    records: list = None    # the texts written, in order (None: check instead)
    check: object = None    # check(records as bytes) for rows whose records vary
    arguments: str = "/W"


def burst_records(got):
    texts = got.split(b"\r\n")[:-1]
    sent = [b"burst %d" % i for i in range(30)]
    check(texts and texts[-1] == sent[-1], "the burst's last text is not the last record", got)
    check(all(t in sent for t in texts), "a record that no copy made", got)
    positions = [sent.index(t) for t in texts]
    check(positions == sorted(set(positions)), "records out of order or repeated", got)
    print(f"{len(texts)} records of 30 copies in a burst")


def mark_name(name):
    return name.encode().hex()


WRITERS = [
    Writer("spaced_copies", [[text("one"), "sleep:300", text("two"), "sleep:300", text("three")]],
           [b"one", b"two", b"three"]),
    Writer("burst_keeps_the_last", [["burst:30:" + hexed("burst ")]], check=burst_records),
    Writer("same_text_again_is_written_once",
           [[text("same"), text("same"), "sleep:300", text("same"), text("other"), "sleep:300",
             text("same")]], [b"same", b"other", b"same"]),
    Writer("change_without_text_is_skipped",
           [[text("before"), "sleep:300", "picture", "sleep:300", text("after")]],
           [b"before", b"after"]),
    # Nothing in the records shows that a picture came between two equal texts.
    Writer("equal_texts_around_a_picture_once",
           [[text("kept"), "sleep:300", "picture", "sleep:300", text("kept")]], [b"kept"]),
    Writer("private_marks_are_honoured",
           [[text("public 1"), "sleep:200",
             "marked:" + mark_name("ExcludeClipboardContentFromMonitorProcessing") + ":" +
             hexed("secret 1"), "sleep:200",
             "marked:" + mark_name("Clipboard Viewer Ignore") + ":" + hexed("secret 2"),
             "sleep:200",
             "valued:" + mark_name("CanIncludeInClipboardHistory") + ":0:" + hexed("secret 3"),
             "sleep:200",
             "valued:" + mark_name("CanUploadToCloudClipboard") + ":0:" + hexed("secret 4"),
             "sleep:200", text("public 2"), "sleep:200",
             "valued:" + mark_name("CanIncludeInClipboardHistory") + ":1:" + hexed("allowed"),
             "sleep:200",
             "valued:" + mark_name("CanUploadToCloudClipboard") + ":1:" + hexed("allowed too")]],
           [b"public 1", b"public 2", b"allowed", b"allowed too"]),
    # A mark only promised goes with the writer that promised it: the text
    # it leaves behind is still the secret, not a new copy.
    Writer("promised_marks_are_honoured_after_their_owner",
           [[text("public 1")]] +
           [["promised:" + mark_name(name) + ":" + hexed(f"secret {i}"), "sleep:300"]
            for i, name in enumerate(["ExcludeClipboardContentFromMonitorProcessing",
                                      "Clipboard Viewer Ignore", "CanIncludeInClipboardHistory",
                                      "CanUploadToCloudClipboard"])] +
           [["sleep:500", text("public 2")]],
           [b"public 1", b"public 2"]),
    Writer("late_renderer_that_renders", [[text("before"), "sleep:300", "late:" + hexed("lazy"),
                                            "sleep:1500"]], [b"before", b"lazy"]),
    # The watch waits for as long as the owner lives (Wine), then goes on.
    Writer("late_renderer_that_never_renders",
           [[text("before"), "sleep:300", "never:3000"], [text("after")]],
           [b"before", b"after"]),
    Writer("busy_clipboard_is_tried_again", [["busy:" + hexed("held back") + ":1500"]],
           [b"held back"]),
    Writer("unicode_only_text_in_the_ansi_code_page",
           [["unicode:" + "日本語 text".encode("utf-16-le").hex()]], ["日本語 text".encode("cp932")]),
    Writer("line_ends_kept_and_added",
           [[text("a\r\nb\r\n"), "sleep:300", text("c\nd"), "sleep:300", text("e\r")]],
           [b"a\r\nb", b"c\nd", b"e\r"]),
    Writer("zero_ended_records_are_exact",
           [[text("a\r\nb\r\n"), "sleep:300", text("c"), "sleep:300", text("d\r\n")]],
           check=lambda got: check_records(got, b"a\r\nb\r\n\0c\0d\r\n\0", "/Z"),
           arguments="/W /Z"),
    Writer("lf_records",
           [[text("a\r\nb"), "sleep:300", text("e\r")]],
           check=lambda got: check_records(got, b"a\nb\ne\r\n", "/L"),
           arguments="/W /L"),
    Writer("utf8_records",
           [["unicode:" + "😀 é\r\n".encode("utf-16-le").hex(), "sleep:300",
             "unicode:" + "東京".encode("utf-16-le").hex()]],
           check=lambda got: check_records(got, "😀 é\r\n東京\r\n".encode("utf-8"), "/U"),
           arguments="/W /U"),
]


def expected_bytes(row):
    records = []
    for r in row.records:
        records.append(r if r.endswith(b"\n") else r + b"\r\n")
    return b"".join(records)


def run_writer(row, chain=False):
    with Watch(row.arguments, chain=chain) as watch:
        watch.ready()
        for steps in row.writers:
            write(*steps)
        got = watch.records_until_marker()
        if row.check is not None:
            row.check(got)
        else:
            expected = b"".join(r + b"\r\n" if not r.endswith(b"\n") else r for r in row.records)
            check_records(got, expected, row.name)
        check_ended_by_ctrl_c(watch)


def format_records():
    """/W /F: each copy's formats as one record, listed as /F lists them, in
    the clipboard's order; with /Z each record ends in a zero. Private content
    gives no record."""
    secret = "marked:" + mark_name("Clipboard Viewer Ignore") + ":" + hexed("secret")
    steps = [text("one"), "picture", secret, "unicode:" + "二".encode("utf-16-le").hex(),
             text("one")]
    for arguments in ["/W /F", "/W /F /Z"]:
        zero = b"\0" if "/Z" in arguments else b""
        with Watch(arguments) as watch:
            # A registered format alone is a copy whose record ends in its name.
            def await_format(name, seconds):
                watch.await_record(b" " + name + (b"\r\n" if zero else b""), seconds=seconds)
                return watch.output.index(name + b"\r\n" + zero, watch.start) + len(
                    name + b"\r\n" + zero)

            for k in range(60):
                name = b"NuvoPrimer%d" % k
                clipview("place", "registered:" + name.decode() + ":01")
                try:
                    watch.start = await_format(name, 0.5)
                    break
                except Exception:
                    continue
            else:
                check(False, f"{arguments}: the watch listed none of the primers", watch.output)
            expected = b""
            for step in steps:
                write(step)
                if step != secret:
                    expected += clipview("formats").encode("ascii").replace(b"\n", b"\r\n") + zero
                time.sleep(0.3)
            clipview("place", "registered:NuvoEndMarker:01")
            end = await_format(b"NuvoEndMarker", 10)
            got = watch.output[watch.start:end]
            marker = clipview("formats").encode("ascii").replace(b"\n", b"\r\n") + zero
            check_records(got, expected + marker, arguments)
            check_ended_by_ctrl_c(watch)


def text_at_the_start_is_not_written():
    # On the chain too, whose joining brings a WM_DRAWCLIPBOARD of its own.
    for chain in (False, True):
        write(text("already there"))
        with Watch(chain=chain) as watch:
            watch.ready()
            got = watch.records_until_marker()
            check(b"already there" not in watch.output,
                  f"the text at the start was written (chain: {chain})", watch.output)
            check_records(got, b"", f"chain: {chain}")
            check_ended_by_ctrl_c(watch)


def text_from_an_x11_program():
    with open(os.path.join(SESSION, "display")) as display:
        environment = dict(os.environ, DISPLAY=display.read().strip())
    with Watch() as watch:
        watch.ready()
        # xclip stays to serve the selection until another program takes it.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"from x11",
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment,
                       timeout=TIMEOUT)
        # Wine sees X11 copies on a cadence of about two seconds.
        watch.await_record(b"from x11", seconds=15)
        got = watch.records_until_marker()
        check_records(got, b"from x11\r\n", "x11")
        check_ended_by_ctrl_c(watch)


# --- the viewer chain ----------------------------------------------------------

class Neighbour:
    """chain_neighbour.exe in mode, joined once it has said so."""

    def __init__(self, mode):
        self.mode = mode
        # Unbuffered, so that a line read leaves the rest in the pipe, where
        # select still sees it.
        self.process = subprocess.Popen([WINE_RUN, tools.chain_neighbour, mode, str(RUN_LIMIT)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, bufsize=0)
        line = self.process.stdout.readline().decode().split()
        check(line[:2] == ["joined", "next"], f"chain_neighbour {mode} did not join", line)
        self.next = line[2]
        self.lines = []

    def draws_within(self, seconds):
        """The draw lines it has written within seconds (at least one, if any)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], 0.1)
            if ready:
                line = self.process.stdout.readline()
                if not line:
                    break
                self.lines.append(line.decode().strip())
                if line.startswith(b"draw"):
                    return True
        return False

    def stop(self):
        if self.process.poll() is None:
            say_stop(self.process)
            self.process.communicate(timeout=TIMEOUT)


@dataclass
class Chain:
    name: str
    mode: str       # the neighbour's chain_neighbour.exe mode
    joins: str      # "before" the watch (its next viewer) or "after" (ahead of it)
    leaves: bool = False  # the neighbour stops half-way (leaving, exiting, hanging on)
    witness: bool = False  # the neighbour still hears of copies once the watch has ended


CHAINS = [
    Chain("proper_neighbour_before_hears_through_the_watch", "proper", "before", witness=True),
    Chain("proper_neighbour_after_that_leaves", "proper", "after", leaves=True),
    Chain("neighbour_after_that_exits_without_leaving", "exit", "after", leaves=True),
    Chain("neighbour_after_that_does_not_pass_on", "no-pass-on", "after"),
    Chain("hung_neighbour_before", "hang", "before"),
    Chain("hung_neighbour_after", "hang", "after"),
]


def run_chain(row):
    neighbour = Neighbour(row.mode) if row.joins == "before" else None
    try:
        with Watch(chain=True) as watch:
            watch.ready()
            if row.joins == "after":
                neighbour = Neighbour(row.mode)
                check(neighbour.next == "NuvoClipboardWatch",
                      "the watch is not the viewer ahead of the neighbour (no chain?)",
                      neighbour.next)
            if row.witness:
                while neighbour.draws_within(0.5):
                    pass
                neighbour.lines.clear()
            write(text("first"), "sleep:300", text("second"))
            if row.leaves:
                neighbour.stop()
            # A cut chain is noticed by the samples of the sequence number: a
            # text that stays for two of them is read.
            write("sleep:600", text("third"), "sleep:600", text("fourth"), "sleep:600")
            got = watch.records_until_marker()
            check_records(got, framed([b"first", b"second", b"third", b"fourth"]), row.name)
            if row.witness:
                # Every change passed on: the four texts and the end marker,
                # each with a sequence number of its own.
                while neighbour.draws_within(1):
                    pass
                heard = {line for line in neighbour.lines if line.startswith("draw")}
                check(len(heard) >= 5, f"the neighbour behind the watch heard {len(heard)} of 5 "
                      "changes", neighbour.lines)
            check_ended_by_ctrl_c(watch)
        if row.witness:
            neighbour.lines.clear()
            while neighbour.draws_within(0.5):
                pass
            write(text("after the watch"))
            check(neighbour.draws_within(5),
                  "the chain was left broken: the neighbour no longer hears of copies",
                  neighbour.lines)
    finally:
        if neighbour is not None:
            neighbour.stop()


def watch_takes_the_successor_of_its_next_viewer():
    """Its next viewer leaves the chain properly: the watch, told so, takes
    the viewer after it as its next, which goes on hearing of changes."""
    last = Neighbour("proper")
    leaving = Neighbour("proper")
    try:
        with Watch(chain=True) as watch:
            watch.ready()
            leaving.stop()
            last.lines.clear()
            while last.draws_within(0.5):
                pass
            write(text("after the next left"))
            watch.await_record(b"after the next left")
            check(last.draws_within(5),
                  "the viewer after the one that left no longer hears of changes", last.lines)
            check_ended_by_ctrl_c(watch)
    finally:
        leaving.stop()
        last.stop()


def chain_is_left_however_the_watch_ends():
    """A watch that ends by a reader gone or by a failure (a full file) leaves
    the chain as one ended by Ctrl+C does: its next viewer hears of changes."""
    def reader_gone(watch):
        watch.process.stdout.close()
        write(text("nobody reads this"), "sleep:300", text("nor this"))
        status, _, err = watch.stop(event=False)
        check(status == "0x00000000", f"reader gone: exit status {status}, expected 0", err)

    path = scratch_path("watch_chain_full.txt")

    def full_file(watch):
        write("large:4:40000:300")
        deadline = time.monotonic() + 20
        while watch.process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.1)
        status, _, err = watch.stop()
        check(status == "0x00000001", f"full file: exit status {status}, expected 1", err)

    try:
        for name, end in [("reader_gone", reader_gone), ("full_file", full_file)]:
            neighbour = Neighbour("proper")
            try:
                if name == "full_file":
                    with open(path, "wb") as out:
                        watch = Watch(chain=True, stdout=out,
                                      shell_prefix='trap "" XFSZ; ulimit -f 64;')
                        with watch:
                            time.sleep(2)
                            end(watch)
                else:
                    with Watch(chain=True) as watch:
                        watch.ready()
                        end(watch)
                neighbour.lines.clear()
                while neighbour.draws_within(0.5):
                    pass
                write(text("after the watch"))
                check(neighbour.draws_within(5),
                      f"{name}: the chain was left broken: the neighbour hears nothing",
                      neighbour.lines)
            finally:
                neighbour.stop()
    finally:
        if os.path.exists(path):
            os.remove(path)


def chain_writes_every_writer_row():
    """The writers' main rows once more, through the viewer chain."""
    for row in WRITERS:
        if row.name in ("spaced_copies", "same_text_again_is_written_once",
                        "private_marks_are_honoured", "late_renderer_that_renders",
                        "busy_clipboard_is_tried_again", "burst_keeps_the_last"):
            run_writer(row, chain=True)


# --- endings -------------------------------------------------------------------

def ctrl_c_between_records():
    for chain in (False, True):
        with Watch(chain=chain) as watch:
            watch.ready()
            write(text("last"))
            watch.await_record(b"last")
            check_ended_by_ctrl_c(watch)
            check(watch.output.endswith(b"last\r\n"), "a record cut short", watch.output[-40:])


def ctrl_c_during_a_stream_of_large_copies():
    size = 1 << 20
    with Watch() as watch:
        watch.ready()
        writer = subprocess.Popen([WINE_RUN, tools.clip_writer, f"large:40:{size}:20"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            watch.await_record(b"x" * size + b"0", seconds=20)
            watch.read(0.3)
            check_ended_by_ctrl_c(watch)
        finally:
            writer.communicate(timeout=TIMEOUT)
    # Every record is whole: the output is a run of them.
    records = watch.output[watch.start:].split(b"\r\n")
    check(records[-1] == b"", "the last record was cut short", watch.output[-60:])
    for record in records[:-1]:
        check(len(record) in (size + 1, size + 2) and record[:size] == b"x" * size
              and record[size:].isdigit(), "a record that is no whole text", record[:60],
              len(record))
    print(f"{len(records) - 1} whole records before the Ctrl+C")


def ctrl_c_while_an_owner_never_renders():
    """The watch waits inside GetClipboardData for an owner that does not
    answer; a Ctrl+C still ends it at once."""
    with Watch() as watch:
        watch.ready()
        owner = subprocess.Popen([WINE_RUN, tools.clip_writer, "never:6000"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            time.sleep(2)
            check(watch.process.poll() is None, "the watch ended by itself", watch.stderr_now())
            check_ended_by_ctrl_c(watch)
        finally:
            owner.communicate(timeout=TIMEOUT)


def reader_gone_ends_quietly():
    with Watch() as watch:
        watch.ready()
        watch.process.stdout.close()
        write(text("nobody reads this"), "sleep:300", text("nor this"))
        status, _, err = watch.stop(event=False)
    check(status == "0x00000000", f"exit status {status}, expected 0", err)
    check(err == b"", "something on standard error", err)


def full_file_is_a_report():
    path = scratch_path("watch_full.txt")
    try:
        with open(path, "wb") as out:
            # A file limited to 64 KiB, as Wine can make a full disk.
            watch = Watch(stdout=out, shell_prefix='trap "" XFSZ; ulimit -f 64;')
            with watch:
                time.sleep(2)
                write("large:4:40000:300")
                deadline = time.monotonic() + 20
                while watch.process.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.1)
                status, _, err = watch.stop()
    finally:
        os.remove(path)
    check(status == "0x00000001", f"exit status {status}, expected 1", err)
    check_report(err, "EInOutError",
                 f"I/O エラー ({wine_error('write_beyond_the_file_size_limit')}).",
                 module="nuvop.exe")


def one_shot_nuvop_unchanged_by_the_switches():
    """/Z alone changes nothing, and one-shot nuvop still writes the text as it is."""
    write(text("one shot\r\n"))
    for arguments in ([], ["/Z"]):
        result = subprocess.run([WINE_RUN, tools.nuvop, *arguments], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=TIMEOUT)
        check(result.returncode == 0 and result.stdout == b"one shot\r\n",
              f"nuvop {arguments}: {result.returncode} {result.stdout!r}", result.stderr)


# --- a record while the reader is slow, or has stopped -------------------------

@dataclass
class SlowReader:
    name: str
    arguments: str
    reads_on: bool  # after the Ctrl+C the reader takes the rest, as slowly; else nothing


SLOW_READERS = [
    SlowReader("gets_the_whole_record", "/W", True),
    # xargs -0 would take a cut record for a whole one: its zero must be there.
    SlowReader("gets_the_whole_zero_ended_record", "/W /Z", True),
    SlowReader("that_stops_taking_still_ends", "/W", False),
]

SLOW_RECORD = 16 << 20
# 64 KiB every 20 ms: the record takes some five seconds to be read, well
# within the 10 s that watch_run.exe leaves a watch after the event.
SLOW_RATE = (64 << 10) / 0.02


def run_slow_reader(row):
    """A Ctrl+C once the first bytes of a 16 MiB record have arrived: the
    record is written whole, nothing after it, and the run ends with the
    Ctrl+C status; a reader that takes nothing more still lets it end."""
    expected = b"x" * SLOW_RECORD + b"0"
    with Watch(row.arguments) as watch:
        expected += watch.end
        watch.ready()
        write(f"large:1:{SLOW_RECORD}:0")
        out = watch.process.stdout.fileno()
        got = watch.output[watch.start:]
        started = time.monotonic()
        while not got:
            check(time.monotonic() - started < 20, "no byte of the large record within 20 s",
                  watch.stderr_now())
            if select.select([out], [], [], 0.1)[0]:
                chunk = os.read(out, 64 << 10)
                check(chunk, "the watch ended before the large record", watch.stderr_now())
                got += chunk
        watch.ctrl_c()
        raised = time.monotonic()
        if row.reads_on:
            while True:
                check(time.monotonic() - raised < watch.limit, "the pipe did not end",
                      f"{len(got)} bytes read")
                ahead = raised + len(got) / SLOW_RATE - time.monotonic()
                if ahead > 0:
                    time.sleep(ahead)
                if select.select([out], [], [], 0.5)[0]:
                    chunk = os.read(out, 64 << 10)
                    if not chunk:
                        break
                    got += chunk
        else:
            watch.process.wait(timeout=watch.limit + 30)
        read_for = time.monotonic() - raised
        before_stop = len(watch.output)
        status, ms, err = watch.stop()
    got += watch.output[before_stop:]
    print(f"{len(got)} of {len(expected)} bytes read, {read_for:.1f} s after the Ctrl+C; "
          f"the watch ended {ms} ms after the event")
    check_ctrl_c_status(status, err)
    check(err == b"", "something on standard error", err)
    if row.reads_on:
        check(len(got) >= len(expected), f"the record was cut after {len(got)} of "
              f"{len(expected)} bytes", got[-20:])
        check(got == expected, "not the record alone, whole and with its end", got[-20:],
              f"{len(got)} bytes")
    else:
        check(expected.startswith(got), "what arrived is not the start of the record",
              got[-20:])


# --- records of 700 MiB and of a gigabyte -------------------------------------

MIB = 1 << 20
CAPACITY_FILLER = b" watched by nuvop, line after line: abcdefghijklmnopqrstuvwxyz012345"
CAPACITY_LINES_PER_PIECE = 1 << 16
# The run of a watch that takes a record of 700 MiB or a gigabyte, in seconds at most.
CAPACITY_LIMIT = 200


def capacity_pieces(total):
    """About total bytes (whole lines) of 80-byte lines, each with its number
    and ending in CR LF, so that nuvo.exe places the same bytes; made a piece
    at a time."""
    line = 10 + len(CAPACITY_FILLER) + 2
    lines = total // line
    assert line == 80
    for first in range(0, lines, CAPACITY_LINES_PER_PIECE):
        yield b"".join(b"%010d%s\r\n" % (n, CAPACITY_FILLER)
                       for n in range(first, min(first + CAPACITY_LINES_PER_PIECE, lines)))


def capacity_record_whole_then_the_next(mib):
    """nuvo.exe places mib MiB of text; the watch writes it as one record,
    whole, and then the next text copied. The text ends in CR LF, which ends
    its record. The bytes are hashed as they come, never held."""
    placed, placed_size = hashlib.sha256(), 0

    def pieces():
        nonlocal placed_size
        for piece in capacity_pieces(mib * MIB):
            placed.update(piece)
            placed_size += len(piece)
            yield piece

    try:
        with Watch(limit=CAPACITY_LIMIT) as watch:
            watch.ready()
            status, _, err, seconds = feed_nuvo(tools.nuvo, pieces())
            check(status == 0, f"nuvo.exe: exit status {status}",
                  err.decode("cp932", errors="replace"))
            started = time.monotonic()
            written, size, rest = hashlib.sha256(), 0, b""

            def take(chunk):
                nonlocal size, rest
                use = chunk[:placed_size - size]
                written.update(use)
                size += len(use)
                rest += chunk[len(use):]

            take(watch.output[watch.start:])
            out = watch.process.stdout.fileno()
            while size < placed_size:
                check(time.monotonic() - started < CAPACITY_LIMIT,
                      f"{size} of {placed_size} bytes of the record within {CAPACITY_LIMIT} s")
                if not select.select([out], [], [], 1)[0]:
                    continue
                chunk = os.read(out, MIB)
                if not chunk:
                    watch.process.wait(timeout=TIMEOUT)
                    raise CaseFailed(f"the watch ended after {size} of {placed_size} bytes of "
                                     "the record\n" +
                                     watch.stderr_now().decode("cp932", errors="replace"))
                take(chunk)
            check(written.digest() == placed.digest(), "the record holds other bytes than the "
                  f"{placed_size} placed")
            print(f"{placed_size} bytes placed by nuvo.exe in {seconds:.1f} s, written whole by "
                  f"the watch {time.monotonic() - started:.1f} s later")
            # The next copy is the next record, right after it.
            watch.output, watch.start = rest, 0
            write(text("after the large copy"))
            check_records(watch.records_until_marker(), b"after the large copy\r\n",
                          f"after the record of {mib} MiB")
            check_ended_by_ctrl_c(watch)
    finally:
        # The server would otherwise keep the text for the rest of the session.
        wine(tools.clipview, "empty")


# --- a late renderer given up on -----------------------------------------------

def reported_late_renderer(program, bound, owner_seconds):
    """An owner that promises its text and never renders it, alive well past
    the bound: the watch writes its report once, after the bound and while
    the owner lives, and goes on; under Wine the clipboard stays held until
    the owner ends, and the text copied then is the next record. A report for
    one change leaves the run's status to the Ctrl+C."""
    with Watch(program=program, limit=owner_seconds + 60) as watch:
        watch.ready()
        write(text("before"))
        watch.await_record(b"before")
        owner = subprocess.Popen([WINE_RUN, tools.clip_writer, f"never:{owner_seconds * 1000}"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            waited = watch.await_report(NOT_DELIVERED, bound + 10)
            owner_alive = owner.poll() is None
        finally:
            _, owner_err = owner.communicate(timeout=owner_seconds + TIMEOUT)
        print(f"the report came {waited:.1f} s after the owner started, "
              f"which lived {owner_seconds} s")
        check(owner.returncode == 0, f"clip_writer never: status {owner.returncode}", owner_err)
        check(waited >= bound, f"the report came {waited:.1f} s after the owner started, "
              f"before the bound of {bound} s")
        check(owner_alive, "the report came only once the owner had ended")
        write(text("after"))
        got = watch.records_until_marker()
        check_records(got, framed([b"before", b"after"]), "after the report")
        status, _, err = watch.stop()
    check_ctrl_c_status(status, err)
    # Exactly one report, and nothing else.
    check_report(err, "Exception", NOT_DELIVERED, module="nuvop.exe")


def answer_after_the_bound_is_never_written():
    """An owner that renders only after the watch has given up on it: the
    report, and the late answer is no record, although the clipboard holds it
    from then on; the next copy is."""
    with Watch(program=tools.nuvop_short_wait) as watch:
        watch.ready()
        write(text("before"))
        watch.await_record(b"before")
        owner = subprocess.Popen([WINE_RUN, tools.clipview, "promise-late",
                                  str(SHORT_WAIT * 1000 + 1500), "20"],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        try:
            owner.stdin.write(b"the late answer")
            owner.stdin.close()
            check(owner.stdout.readline() == b"promised\n", "clipview did not promise")
            watch.await_report(NOT_DELIVERED, SHORT_WAIT + 10)
            # The answer comes 1.5 s after the report; the watch has a second
            # more to show whether it writes it.
            time.sleep(2.5)
        finally:
            owner.kill()
            owner.wait(timeout=TIMEOUT)
        write(text("after"))
        got = watch.records_until_marker()
        check_records(got, framed([b"before", b"after"]), "after the late answer")
        status, _, err = watch.stop()
    check_ctrl_c_status(status, err)
    check_report(err, "Exception", NOT_DELIVERED, module="nuvop.exe")


def late_renderer_that_never_renders_is_reported():
    reported_late_renderer(tools.nuvop_short_wait, SHORT_WAIT, 20)


def late_renderer_reported_after_the_full_bound():
    reported_late_renderer(tools.nuvop, FULL_WAIT, 50)


CASES = {
    **{f"writer_{name}": case for name, case in row_cases(WRITERS, run_writer).items()},
    **{f"chain_{name}": case for name, case in row_cases(CHAINS, run_chain).items()},
    **{case.__name__: case for case in [
        text_at_the_start_is_not_written,
        format_records,
        watch_takes_the_successor_of_its_next_viewer,
        chain_is_left_however_the_watch_ends,
        answer_after_the_bound_is_never_written,
        text_from_an_x11_program,
        chain_writes_every_writer_row,
        ctrl_c_between_records,
        ctrl_c_during_a_stream_of_large_copies,
        ctrl_c_while_an_owner_never_renders,
        reader_gone_ends_quietly,
        full_file_is_a_report,
        one_shot_nuvop_unchanged_by_the_switches,
        late_renderer_that_never_renders_is_reported,
        late_renderer_reported_after_the_full_bound,
    ]},
    **{f"capacity_{name}_record_whole_then_the_next":
       (lambda mib=mib: capacity_record_whole_then_the_next(mib))
       for name, mib in (("700_mib", 700), ("1_gib", 1024))},
    **{f"ctrl_c_to_a_slow_reader_{name}": case
       for name, case in row_cases(SLOW_READERS, run_slow_reader).items()},
}


TOOLS = ("nuvop", "clip_writer", "chain_neighbour", "watch_run", "nuvop_chain", "nuvop_short_wait")


def setup(options):
    for name in TOOLS:
        setattr(tools, name, getattr(options, name))


def main():
    return run_case_main(__doc__.splitlines()[0], CASES, TOOLS, setup)


if __name__ == "__main__":
    sys.exit(main())
