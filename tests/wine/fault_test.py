#!/usr/bin/env python3
"""Every fault of nuvo.exe in one table: the real program under Wine.

Each row provokes one fault (a closed, null or write-only standard stream, a
held clipboard, a help screen nobody reads, exhausted memory) with the
clipboard filled by clipview.exe beforehand, and checks what the user sees:
exit status 1, the exact three-line report on standard error (or nothing at
all where standard error is missing), nothing on standard output, the earlier
clipboard content untouched, and no debugger started on the way; the report's
address must be an offset into the code section of the program that failed.
One more case shows that a debugger start would be seen: a fault with no
filter of the program's own leaves the session's debugger record; another,
that the same failure twice shows the same address.

    fault_test.py --list
    fault_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH --probe PROBE
                  --recorder RECORDER ROW

PROBE is tools/fault_probe.cpp built as nuvo.exe: nuvo's start-up and failure
path, then a processor fault (with the argument "stack", a stack overflow;
with "given-back", exhausted memory while it holds a captured text).
RECORDER is tools/debugger_recorder.cpp, the prefix's debugger in the test
session.

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import os
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from typing import Callable, Optional

from harness import (PREFIX, TIMEOUT, WINE_RUN, CaseFailed, check, check_clipboard_kept, check_report, clipboard_held,
                     debugger_watch, fill_clipboard, launch, nuvo_with_stdin_closed,
                     run_case_main, scratch_path, shell, tools, wine_error, windows_path, wine)

# Running out of 3.9 GiB of address space takes about ten seconds here.
MEMORY_TIMEOUT = 240
# A locale whose ANSI and OEM code pages differ under Wine: 1252 and 437.
LATIN_LOCALE = "C.UTF-8"
# Shift_JIS texts of the report's second line, without the full stop.
ACCESS_DENIED = "ファイルへのアクセスが拒否されました"
CLIPBOARD_BUSY = "クリップボードを開くことができません"
OUT_OF_MEMORY = "メモリが足りません"


def io_error(number):
    return f"I/O エラー ({number})"


# --- how each fault is provoked --------------------------------------------

def stdin_closed_by_shell():
    return nuvo_with_stdin_closed()


def stdin_closed_with_stderr_to_file():
    """The report of a failure reaches a file as it reaches a pipe."""
    path = scratch_path("fault_stderr.txt")
    try:
        with open(path, "wb") as stderr:
            result = nuvo_with_stdin_closed(stderr=stderr)
        with open(path, "rb") as stderr:
            result.stderr = stderr.read()
    finally:
        os.remove(path)
    return result


def stdin_null_handle():
    return launch("--stdin=null")


def write_only_file(run):
    """Runs run(path) with path an existing file that must stay as it was."""
    path = scratch_path("fault_write_only.txt")
    with open(path, "wb") as f:
        f.write(b"left alone\n")
    try:
        result = run(path)
        with open(path, "rb") as f:
            check(f.read() == b"left alone\n", "the write-only standard input was changed")
    finally:
        os.remove(path)
    return result


def stdin_write_only_by_shell():
    # The shell opens the file for appending, so that it keeps its bytes.
    return write_only_file(lambda path: shell('exec "$0" "$1" 0>>"$2"', path))


def stdin_write_only_handle():
    return write_only_file(lambda path: launch("--stdin=write-only:" + windows_path(path)))


# Head and tail mode check their reads as whole mode does: the first read
# fails, and nothing may be placed.
def head_mode_stdin_null_handle():
    return launch("--stdin=null", args="/H")


def tail_mode_stdin_null_handle():
    return launch("--stdin=null", args="/T")


def head_mode_stdin_write_only_handle():
    return write_only_file(
        lambda path: launch("--stdin=write-only:" + windows_path(path), args="/H"))


def tail_mode_stdin_write_only_handle():
    return write_only_file(
        lambda path: launch("--stdin=write-only:" + windows_path(path), args="/T"))


def clipboard_held_open():
    with clipboard_held():
        return wine(tools.nuvo, stdin=b"new\n")


def processor_fault():
    return wine(tools.probe)


def help_into_closed_pipe():
    reader, writer = os.pipe()
    os.close(reader)
    try:
        return wine(tools.nuvo, "/?", stdin=subprocess.DEVNULL, stdout=writer)
    finally:
        os.close(writer)


def help_with_stdout_closed_by_shell():
    return shell('exec "$0" "$1" /? >&-')


def help_with_stdout_null_handle():
    return launch("--stdout=null", args="/?")


def detailed_help_with_stdout_null_handle():
    return launch("--stdout=null", args="/??")


def help_with_stdout_of_unknown_type():
    # A handle that is no file (an event): GetFileType gives FILE_TYPE_UNKNOWN,
    # and standard output counts as missing rather than as a file.
    return launch("--stdout=unknown", args="/?")


def failure_with_stderr_null_handle():
    return launch("--stdin=null", "--stderr=null")


def memory_exhausted_by_endless_input():
    # 80-byte lines without end, straight from a pipe: nothing on disk.
    endless = subprocess.Popen(["yes", "m" * 79], stdout=subprocess.PIPE)
    try:
        return wine(tools.nuvo, stdin=endless.stdout, timeout=MEMORY_TIMEOUT)
    finally:
        endless.kill()
        endless.wait()


def process_of(program):
    """The Unix process of program in this session's prefix, or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read()
            with open(f"/proc/{entry}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if (os.path.basename(program).encode() in command
                and f"WINEPREFIX={PREFIX}".encode() in environment):
            return int(entry)
    return None


def resident_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) // 1024
    except OSError:
        pass
    return None


def memory_given_back_while_the_report_waits():
    """nuvo.exe itself out of memory: its standard error is a full pipe, so
    the report's write waits, and meanwhile the process, read from outside,
    holds almost none of the gigabytes of input it had taken."""
    endless = subprocess.Popen(["yes", "w" * 79], stdout=subprocess.PIPE)
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    filled = 0
    try:
        while True:
            filled += os.write(write_end, b"\0" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    nuvo = subprocess.Popen([WINE_RUN, tools.nuvo], stdin=endless.stdout,
                            stdout=subprocess.PIPE, stderr=write_end)
    os.close(write_end)
    endless.stdout.close()
    try:
        pid, peak, low_since, peak_since = None, 0, None, time.monotonic()
        deadline = time.monotonic() + MEMORY_TIMEOUT
        while time.monotonic() < deadline and nuvo.poll() is None:
            time.sleep(0.1)
            pid = pid or process_of(tools.nuvo)
            rss = resident_mib(pid) if pid else None
            if rss is None:
                continue
            if rss > peak:
                peak, peak_since = rss, time.monotonic()
            low_since = (low_since or time.monotonic()) if rss < peak // 4 else None
            # Given back and still waiting, or no longer growing for long.
            if peak >= 1024 and ((low_since and time.monotonic() - low_since > 1)
                                 or time.monotonic() - peak_since > 10):
                break
        check(nuvo.poll() is None, "nuvo.exe ended before its report could be written",
              nuvo.returncode)
        check(peak >= 1024, f"nuvo.exe held at most {peak} MiB: memory never ran out")
        print(f"nuvo.exe held {peak} MiB at most, {rss} MiB while its report waited")
        check(rss < 128, f"nuvo.exe held {rss} MiB of its {peak} MiB while its report waited")
        with os.fdopen(read_end, "rb") as errors:
            read_end = None
            stderr = errors.read()
        nuvo.wait(timeout=TIMEOUT)
    finally:
        if read_end is not None:
            os.close(read_end)
        if nuvo.poll() is None:
            nuvo.kill()
            nuvo.wait()
        endless.kill()
        endless.wait()
    check(stderr[:filled] == b"\0" * filled, "the pipe's earlier bytes changed")
    return subprocess.CompletedProcess(nuvo.args, nuvo.returncode, b"", stderr[filled:])


# --- rows of the end of the run (help screen into a full file, stack overflow)

def help_into_full_file():
    """The detailed screen appended to a file that has room for all but its
    last bytes: the buffer's full 128-byte hand-overs fit, the last one, at
    the end of the run, meets the file-size limit."""
    path = scratch_path("fault_full.txt")
    filler = b"f" * 512
    with open(path, "wb") as f:
        f.write(filler)
    try:
        # ulimit -f counts KiB: 1024 bytes in all, 512 of them for the screen,
        # which is 562 bytes. Wine's write then fails with EFBIG, rather than
        # the process being ended by SIGXFSZ, which the trap ignores.
        result = shell('trap "" XFSZ; ulimit -f 1; exec "$0" "$1" /?? >>"$2"', path)
        with open(path, "rb") as f:
            written = f.read()
    finally:
        os.remove(path)
    check(len(written) == 1024 and written.startswith(filler),
          f"the file holds {len(written)} bytes, expected the filler and 512 bytes of the screen",
          written[:80])
    return result


def stdin_null_handle_of_a_copy_under_latin_locale():
    """A copy named café.exe under a locale whose ANSI and OEM code pages
    differ (1252 and 437): the report is Shift_JIS all the same, the name
    too, where code page 932 has no é: caf?.exe."""
    folder = scratch_path("fault_oem")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        copy = os.path.join(folder, "café.exe")
        shutil.copyfile(tools.nuvo, copy)
        line = f'"{windows_path(copy)}"'.encode("cp1252")
        return launch("--stdin=null", command_line=line, locale=LATIN_LOCALE)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def report_into_a_file_under_latin_locale():
    """Under a system locale of code page 1252 the report in a file is the
    same Shift_JIS bytes as under the Japanese one."""
    path = scratch_path("fault_latin_stderr.txt")
    try:
        with open(path, "wb") as stderr:
            result = launch("--stdin=null", stderr=stderr, locale=LATIN_LOCALE)
        with open(path, "rb") as stderr:
            result.stderr = stderr.read()
    finally:
        os.remove(path)
    return result


def text_given_back_before_the_report():
    # The probe holds 128 MiB of this input when memory runs out.
    endless = subprocess.Popen(["yes", "g" * 79], stdout=subprocess.PIPE)
    try:
        return wine(tools.probe, "given-back", stdin=endless.stdout)
    finally:
        endless.kill()
        endless.wait()


def stack_overflow():
    # The probe recurses without end; Wine raises the overflow with about 2 KiB
    # of stack left, too little for the report unless the path gets its own.
    return wine(tools.probe, "stack", stdin=b"")


@dataclass
class Fault:
    provoke: Callable[[], subprocess.CompletedProcess]
    kind: Optional[str]  # None: standard error is missing, nothing may appear
    message: str = ""
    program: str = "nuvo"  # the tool that fails, whose code section holds the address
    module: str = "nuvo.exe"  # as the report names it
    oem: str = "cp932"  # the report's code page: Shift_JIS under every locale
    said_first: bytes = b""  # what the program writes on standard error before the report


FAULTS = {
    "stdin_closed_by_shell": Fault(stdin_closed_by_shell, "EInOutError",
                                   io_error(wine_error("read_of_a_closed_descriptor"))),
    "stdin_closed_with_stderr_to_file":
        Fault(stdin_closed_with_stderr_to_file, "EInOutError",
              io_error(wine_error("read_of_a_closed_descriptor"))),
    "stdin_null_handle": Fault(stdin_null_handle, "EInOutError", io_error(6)),
    "stdin_write_only_by_shell":
        Fault(stdin_write_only_by_shell, "EInOutError",
              io_error(wine_error("read_of_a_write_only_descriptor"))),
    "stdin_write_only_handle": Fault(stdin_write_only_handle, "EInOutError", ACCESS_DENIED),
    "head_mode_stdin_null_handle": Fault(head_mode_stdin_null_handle, "EInOutError", io_error(6)),
    "tail_mode_stdin_null_handle": Fault(tail_mode_stdin_null_handle, "EInOutError", io_error(6)),
    "head_mode_stdin_write_only_handle":
        Fault(head_mode_stdin_write_only_handle, "EInOutError", ACCESS_DENIED),
    "tail_mode_stdin_write_only_handle":
        Fault(tail_mode_stdin_write_only_handle, "EInOutError", ACCESS_DENIED),
    "clipboard_held_open": Fault(clipboard_held_open, "Exception", CLIPBOARD_BUSY),
    # A write through a null pointer, caught by the program's top-level filter.
    "processor_fault":
        Fault(processor_fault, "EAccessViolation", "アクセス違反です", program="probe"),
    "help_into_closed_pipe":
        Fault(help_into_closed_pipe, "EInOutError",
              io_error(wine_error("write_into_a_pipe_without_reader"))),
    "help_with_stdout_closed_by_shell":
        Fault(help_with_stdout_closed_by_shell, "EInOutError", io_error(6)),
    "help_with_stdout_null_handle":
        Fault(help_with_stdout_null_handle, "EInOutError", io_error(105)),
    "detailed_help_with_stdout_null_handle":
        Fault(detailed_help_with_stdout_null_handle, "EInOutError", io_error(105)),
    "help_with_stdout_of_unknown_type":
        Fault(help_with_stdout_of_unknown_type, "EInOutError", io_error(105)),
    "failure_with_stderr_null_handle": Fault(failure_with_stderr_null_handle, None),
    "memory_exhausted_by_endless_input":
        Fault(memory_exhausted_by_endless_input, "EOutOfMemory", OUT_OF_MEMORY),
    "memory_given_back_while_the_report_waits":
        Fault(memory_given_back_while_the_report_waits, "EOutOfMemory", OUT_OF_MEMORY),
    # The failure path gives the text's room back before it writes the report,
    # so that the report's own system calls find memory: the probe's block of
    # 1 MiB is granted only from the room of the text it held.
    "text_given_back_before_the_report":
        Fault(text_given_back_before_the_report, "EOutOfMemory", OUT_OF_MEMORY, program="probe",
              said_first=b"given back: 1 MiB block granted\r\n"),
    "help_into_full_file":
        Fault(help_into_full_file, "EInOutError",
              io_error(wine_error("write_beyond_the_file_size_limit"))),
    "stack_overflow":
        Fault(stack_overflow, "EStackOverflow", "スタックオーバーフローです", program="probe"),
    "stdin_null_handle_of_a_copy_under_latin_locale":
        Fault(stdin_null_handle_of_a_copy_under_latin_locale, "EInOutError", io_error(6),
              module="caf?.exe"),
    "report_into_a_file_under_latin_locale":
        Fault(report_into_a_file_under_latin_locale, "EInOutError", io_error(6)),
}


def run_row(name):
    fault = FAULTS[name]
    fill_clipboard()
    with debugger_watch() as debuggers:
        try:
            result = fault.provoke()
        except subprocess.TimeoutExpired as expired:
            raise CaseFailed(f"the run did not end within {expired.timeout} s "
                             "(a dialog or a hang)") from None
    check(not debuggers, "a debugger was started", *debuggers)
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1", result.stderr)
    # Rows that give nuvo.exe a stream of the shell's own as standard output
    # leave nothing to capture (stdout is None).
    check(not result.stdout, "something on standard output", result.stdout)
    if fault.kind is None:
        check(result.stderr == b"", "output with no standard error", result.stderr)
    else:
        said = result.stderr[:len(fault.said_first)]
        check(said == fault.said_first, "standard error does not begin as expected",
              f"expected {fault.said_first!r}", f"got {result.stderr!r}")
        check_report(result.stderr[len(said):], fault.kind, fault.message + ".",
                     image=getattr(tools, fault.program), module=fault.module, oem=fault.oem)
    check_clipboard_kept()


def same_fault_same_offset():
    """The report's address is an offset into the module, not where the run
    happened to load it: a failure raised at the same place twice, by the
    program or by the processor, shows the same address."""
    for name in ("stdin_null_handle", "processor_fault"):
        fault = FAULTS[name]
        addresses = []
        for _ in range(2):
            result = fault.provoke()
            addresses.append(check_report(result.stderr, fault.kind, fault.message + ".",
                                          image=getattr(tools, fault.program)))
        check(addresses[0] == addresses[1],
              f"{name}: the same failure was reported at {addresses[0]:08X} and {addresses[1]:08X}")


def debugger_start_is_recorded():
    """What the rows' "no debugger" rests on: a fault that no filter of the
    program's own handles starts the session's debugger, which records it."""
    with debugger_watch() as debuggers:
        try:
            result = wine(tools.recorder, "--crash")
        except subprocess.TimeoutExpired as expired:
            raise CaseFailed(f"the faulting program did not end within {expired.timeout} s: "
                             "some other debugger (winedbg and its dialog?) holds it") from None
    check(result.returncode != 0, "debugger_recorder.exe --crash ended with status 0")
    check(len(debuggers) == 1 and "image debugger_recorder.exe" in debuggers[0].lower(),
          "the fault without a filter left no debugger record naming its program",
          *debuggers, result.stderr.decode(errors="replace"))


def main():
    cases = {name: (lambda name=name: run_row(name)) for name in FAULTS}
    cases["debugger_start_is_recorded"] = debugger_start_is_recorded
    cases["same_fault_same_offset"] = same_fault_same_offset
    return run_case_main(__doc__.splitlines()[0], cases, ["probe", "recorder"])


if __name__ == "__main__":
    sys.exit(main())
