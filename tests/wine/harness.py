"""The black-box harness of the Wine tests: runs Windows programs in the test
session, reads and prepares the clipboard, and checks what nuvo.exe did.

Drivers (copy_run_test.py, help_screen_test.py, fault_test.py, ...) list their
cases in a dict and call run_case_main(); the tools of the build are then in
`tools` (tools.nuvo, tools.clipview, tools.launch and the driver's own).

    wine(program, *args, stdin=, stdout=, stderr=, locale=, ctype=)   one run under Wine
    launch(*options, program=, args=, command_line=, app=, stdin=, stdout=, stderr=,
           locale=)
                                   nuvo.exe (or program, or command_line) through
                                   launch.exe: exact raw command line, null or
                                   write-only standard handles
                                   (locale: another LANG than the Japanese one,
                                   for this run only)
    shell(script, *args, stdout=, stderr=)           nuvo.exe started from bash
    clipview(*args)                clipview.exe's output; fails the case on error
    clipboard_formats(), clipboard_text(), clipboard_block(), clipboard_owner(),
    x11_clipboard_text()
    clipboard_held()               context manager: the clipboard is held open
                                   by another program until the block ends
    debugger_watch()               context manager: the debugger records made
                                   while the block runs
    fill_clipboard(), check_clipboard_kept(), check_placed(text),
    check_success(result, text), check_report(stderr, kind, message, image=),
    check_failure(result, kind, message), check(condition, what, *details)
    code_section(image)            the code section's offsets in a PE image file
    poll(read, accept, seconds)    reads until the answer is accepted or time is up
    wine_error(fault)              the error number Wine gives for a fault of
                                   WINE_ERRORS, whose table has Windows' beside it
    cancel_wait_ms()               nuvo.exe's wait for a Ctrl+C after an empty
                                   console read, read from the product's source

Needs a Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest);
the scratch files of a case go beside that session's prefix, so sessions side
by side never share them.
"""
import argparse
import contextlib
import glob
import os
import re
import struct
import subprocess
import sys
import time

WINE_RUN = os.environ.get("NUVO_WINE_RUN", "")
PREFIX = os.environ.get("NUVO_WINEPREFIX", "")
SESSION = PREFIX + ".session"
TIMEOUT = 60
PIPE = subprocess.PIPE

# What clipview.exe fill leaves: every one of them must go when nuvo copies.
FILLED_FORMATS = {"CF_TEXT", "CF_UNICODETEXT", "NuvoTestPrivate", "CF_DIB", "CF_HDROP"}

tools = argparse.Namespace()

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")

# Error numbers that Wine 8 gives where Windows gives another, by the fault
# that provokes them: (under Wine, on Windows). The rows expect Wine's; should
# a Wine update change one, exactly the rows of that fault fail.
WINE_ERRORS = {
    # The shell closed descriptor 0; Wine reuses it for a directory, whose
    # read fails. On Windows a missing standard input is a null handle: 6.
    "read_of_a_closed_descriptor": (1, 6),
    # Standard input opened by the shell for writing only (ERROR_INVALID_HANDLE);
    # Windows refuses such a read as ERROR_ACCESS_DENIED.
    "read_of_a_write_only_descriptor": (6, 5),
    # A write beyond the file-size limit (EFBIG) becomes ERROR_GEN_FAILURE; a
    # full disk on Windows gives ERROR_DISK_FULL.
    "write_beyond_the_file_size_limit": (31, 112),
    # A pipe whose reader has gone (ERROR_PIPE_NOT_CONNECTED); Windows gives
    # ERROR_NO_DATA.
    "write_into_a_pipe_without_reader": (233, 232),
}


def wine_error(fault):
    """The error number Wine gives for fault, a key of WINE_ERRORS."""
    return WINE_ERRORS[fault][0]


def cancel_wait_ms():
    """How long nuvo.exe waits, after a console read that gave nothing, for
    the Ctrl+C that may have cut the read short: kCancelWait, read from the
    product's source so that the tests' margins follow it."""
    pattern = re.compile(r"\bkCancelWait\s*=\s*(\d+)\s*;")
    for path in sorted(glob.glob(os.path.join(SOURCE, "**", "*.[ch]*"), recursive=True)):
        with open(path, encoding="utf-8", errors="replace") as f:
            match = pattern.search(f.read())
        if match:
            return int(match.group(1))
    raise CaseFailed(f"no kCancelWait = <ms>; in the sources under {os.path.abspath(SOURCE)}")


class CaseFailed(Exception):
    pass


def check(condition, what, *details):
    if not condition:
        raise CaseFailed("\n".join([what] + [str(d) for d in details]))


def poll(read, accept, seconds):
    """Calls read() until accept(its answer) is true or seconds have passed,
    and returns the last answer: the caller checks it as it would one read."""
    deadline = time.monotonic() + seconds
    while True:
        answer = read()
        if accept(answer) or time.monotonic() >= deadline:
            return answer
        time.sleep(0.05)


def windows_path(path):
    # Wine's drive Z: is the Unix root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def scratch_path(name):
    """A path for a test's own file, beside the prefix in the build tree."""
    return os.path.join(os.path.dirname(PREFIX), name)


def _run(command, stdin, stdout, stderr, timeout, locale=None, ctype=None):
    """subprocess.run with stdin as bytes to pipe in, or anything Popen takes
    (a file object, a descriptor, subprocess.DEVNULL, None); locale, when
    given, is the LANG that wine-run.sh gives the program instead of the
    Japanese one; ctype, when given, its LC_CTYPE alone (the system's locale
    and code pages), the user's locale staying LANG's."""
    env = None
    if locale is not None or ctype is not None:
        env = dict(os.environ)
        if locale is not None:
            env["NUVO_WINE_LANG"] = locale
        if ctype is not None:
            env["NUVO_WINE_LC_CTYPE"] = ctype
    if isinstance(stdin, bytes):
        return subprocess.run(command, input=stdin, stdout=stdout, stderr=stderr, timeout=timeout,
                              env=env)
    return subprocess.run(command, stdin=stdin, stdout=stdout, stderr=stderr, timeout=timeout,
                          env=env)


def wine(program, *args, stdin=b"", stdout=PIPE, stderr=PIPE, timeout=TIMEOUT, locale=None,
         ctype=None):
    """Runs a Windows program; stdin is bytes to pipe in or a file object."""
    return _run([WINE_RUN, program, *args], stdin, stdout, stderr, timeout, locale, ctype)


def nuvo_line(arguments="", program=None):
    """nuvo.exe's (or program's) quoted path, then arguments: a command line
    as a shell gives it."""
    return f'"{windows_path(program or tools.nuvo)}" {arguments}'.rstrip()


def _cp932(text):
    return text if isinstance(text, bytes) else text.encode("cp932")


def launch(*options, program=None, args="", command_line=None, app=None, stdin=b"",
           stdout=PIPE, stderr=PIPE, timeout=TIMEOUT, locale=None):
    """Runs a program through launch.exe, which starts it with an exact raw
    command line (GetCommandLineA gets those bytes, cp932 for a str).

    options are launch.exe's own (--stdin=null, --stdin=write-only:PATH,
    --stdout=null, --stdout=unknown, --stderr=null, --cwd=PATH). The command
    line is the quoted path of program (nuvo.exe unless given) and args, or
    command_line as given; without
    app the line's first word names the program, with it app is the program
    file (lpApplicationName, so that no ".exe" is added)."""
    raw = _cp932(command_line if command_line is not None else nuvo_line(args, program))
    extra = [] if app is None else ["--app-hex=" + _cp932(app).hex()]
    return _run([WINE_RUN, tools.launch, *options, *extra, "--cmdline-hex=" + raw.hex()],
                stdin, stdout, stderr, timeout, locale)


def shell(script, *arguments, stdout=PIPE, stderr=PIPE, timeout=TIMEOUT):
    """Runs nuvo.exe from bash, which sets up the streams as script says
    ("$0" is wine-run.sh, "$1" nuvo.exe, then the arguments)."""
    return subprocess.run(["bash", "-c", script, WINE_RUN, tools.nuvo, *arguments],
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr, timeout=timeout)


def nuvo_with_stdin_closed(stderr=PIPE):
    # The shell closes descriptor 0 before Wine starts nuvo.exe.
    return shell('exec "$0" "$1" <&-', stderr=stderr)


# --- the clipboard -------------------------------------------------------

def clipview(*args):
    result = wine(tools.clipview, *args)
    check(result.returncode == 0, f"clipview {' '.join(args)} failed with {result.returncode}",
          result.stderr.decode(errors="replace"))
    return result.stdout.decode("ascii")


def clipboard_formats():
    return [line.split(" ", 1)[1] for line in clipview("formats").splitlines()]


def clipboard_block(command):
    """clipview's block of CF_TEXT (text), CF_UNICODETEXT (wide) or CF_LOCALE
    (locale): (GlobalSize, all bytes of the block)."""
    size_line, hex_line = clipview(command).splitlines()
    return int(size_line.split()[1]), bytes.fromhex(hex_line[len("hex "):])


def clipboard_text():
    """The CF_TEXT block: (GlobalSize, all bytes of the block)."""
    return clipboard_block("text")


def clipboard_owner():
    """The process id of the clipboard's live owner window, or None."""
    owner = clipview("owner").split()[1]
    return None if owner == "none" else int(owner)


def x11_clipboard_text():
    """What an X11 client (xclip) reads as UTF8_STRING from the session's display:
    (exit status, bytes, standard error)."""
    with open(os.path.join(SESSION, "display")) as display:
        environment = dict(os.environ, DISPLAY=display.read().strip())
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                            stdin=subprocess.DEVNULL, capture_output=True, env=environment,
                            timeout=TIMEOUT)
    return result.returncode, result.stdout, result.stderr


def nuvop_after_x11_copy(target, data, *arguments):
    """Copies data as target in an X11 client (xclip, which stays to serve
    the selection until another program takes it), then runs nuvop.exe with
    arguments until it succeeds: Wine sees X11 copies on a cadence of about
    two seconds. Gives nuvop's last result."""
    with open(os.path.join(SESSION, "display")) as display:
        environment = dict(os.environ, DISPLAY=display.read().strip())
    subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-i"], input=data,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment,
                   timeout=TIMEOUT)
    for _ in range(40):
        result = wine(tools.nuvop, *arguments)
        if result.returncode == 0:
            break
        subprocess.run(["sleep", "0.25"])
    return result


HTML_FIELDS = ["Version:0.9", "StartHTML", "EndHTML", "StartFragment", "EndFragment"]


def html_format(html, fields=HTML_FIELDS, line_end=b"\r\n", padded=True, context=True,
                after=b"\0"):
    """An "HTML Format" block of html (UTF-8 bytes) whose fragment lies
    between its <!--StartFragment--> and <!--EndFragment--> markers; a field
    with a colon is a line as it stands."""
    fragment = html.index(b"<!--StartFragment-->") + 20
    fragment_end = html.index(b"<!--EndFragment-->")
    size = 0
    while True:
        offsets = {"StartHTML": size if context else -1,
                   "EndHTML": size + len(html) if context else -1,
                   "StartFragment": size + fragment, "EndFragment": size + fragment_end}
        header = b"".join(
            field.encode() + line_end if ":" in field else
            f"{field}:{offsets[field]:010d}".encode() + line_end if padded and offsets[field] >= 0
            else f"{field}:{offsets[field]}".encode() + line_end
            for field in fields)
        if len(header) == size:
            return header + html + after
        size = len(header)


def fill_clipboard():
    clipview("fill")
    formats = set(clipboard_formats())
    check(FILLED_FORMATS <= formats, "clipview fill did not place its formats", formats)


@contextlib.contextmanager
def clipboard_held():
    """Another program (clipview.exe hold) has the clipboard open with its own
    window from the start of the block to its end, however long that takes."""
    holder = subprocess.Popen([WINE_RUN, tools.clipview, "hold"], stdin=PIPE, stdout=PIPE,
                              stderr=PIPE)
    try:
        if holder.stdout.readline() != b"holding\n":
            _, stderr = holder.communicate(timeout=TIMEOUT)
            raise CaseFailed(f"clipview did not hold the clipboard (status {holder.returncode})\n"
                             + stderr.decode(errors="replace"))
        yield
    finally:
        if holder.returncode is None:
            # A line end releases the clipboard; so would the pipe's end alone.
            holder.communicate(input=b"release\n", timeout=TIMEOUT)
    check(holder.returncode == 0, f"clipview hold ended with status {holder.returncode}")


def check_clipboard_kept():
    check(FILLED_FORMATS <= set(clipboard_formats()), "the earlier formats are gone",
          clipboard_formats())
    check(clipboard_text() == (4, b"old\0"), "the earlier text is gone", clipboard_text())


def check_placed(text):
    size, block = clipboard_text()
    expected = text + b"\0"
    check(block[:len(expected)] == expected, "wrong CF_TEXT bytes",
          f"expected {expected.hex()}", f"got      {block.hex()}")
    check(size == len(text) + 1, f"GlobalSize is {size}, expected {len(text) + 1}")


# --- what nuvo.exe did ---------------------------------------------------

def check_success(result, text):
    check(result.returncode == 0, f"exit status {result.returncode}", result.stderr)
    check(result.stdout == b"", "something on standard output", result.stdout)
    check(result.stderr == b"", "something on standard error", result.stderr)
    check_placed(text)


def report_pattern(kind, message, module="nuvo.exe", oem="cp932"):
    """The three-line failure report in the bytes of code page oem (the
    report is Shift_JIS under every locale), any address (the pattern's one
    group)."""
    def encoded(text):
        return re.escape(text.encode(oem, errors="replace"))
    return (encoded(f"{kind} がモジュール {module} の ") + rb"([0-9A-F]{8})" +
            encoded(" で発生しました。\r\n" + message + "\r\n\r\n"))


def code_section(image):
    """The offsets [start, end) from the image's start at which its code
    section (.text) is loaded, from the section table of the PE file."""
    with open(image, "rb") as f:
        data = f.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[header:header + 4] == b"PE\0\0", f"{image} is no PE image")
    sections, optional_size = struct.unpack_from("<H12xH", data, header + 6)
    table = header + 24 + optional_size
    for i in range(sections):
        name, size, start = struct.unpack_from("<8sII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".text":
            return start, start + size
    raise CaseFailed(f"{image} has no .text section")


def check_report(stderr, kind, message, module="nuvo.exe", image=None, oem="cp932"):
    """Checks the report's bytes; with image, the PE file of the program that
    failed, also that the address is an offset into its code section.
    Returns the address."""
    match = re.fullmatch(report_pattern(kind, message, module, oem), stderr, re.DOTALL)
    check(match is not None,
          "wrong failure report",
          f"expected {kind} / {message}",
          f"got bytes {stderr!r}",
          f"as {oem}  {stderr.decode(oem, errors='replace')!r}")
    address = int(match.group(1), 16)
    if image is not None:
        start, end = code_section(image)
        check(start <= address < end,
              f"the report's address {address:08X} is not in the code section of "
              f"{image}, {start:08X} to {end:08X}")
    return address


def check_failure(result, kind, message):
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1", result.stderr)
    check(result.stdout == b"", "something on standard output", result.stdout)
    check_report(result.stderr, kind, message)


# --- debuggers -----------------------------------------------------------

def _debugger_records():
    folder = os.path.join(SESSION, "debuggers")
    check(os.path.isdir(folder), f"the session has no debugger records folder {folder}",
          "(wine-session.sh start sets the prefix's debugger to debugger_recorder.exe)")
    return set(os.listdir(folder))


@contextlib.contextmanager
def debugger_watch():
    """The debugger starts of the block: every fault under Wine that no filter
    of the program handles starts the prefix's debugger, which the session set
    to debugger_recorder.exe; the faulting process waits until the recorder has
    written its record, so nothing is missed however short the run.

    Yields a list that, once the block has ended, holds "<record>: <its text>"
    for each start."""
    started = []
    before = _debugger_records()
    yield started
    folder = os.path.join(SESSION, "debuggers")
    for name in sorted(_debugger_records() - before):
        with open(os.path.join(folder, name), "rb") as f:
            text = f.read().decode(errors="replace").strip().replace("\n", ", ")
        started.append(f"{name}: {text}")


# --- the driver's command line --------------------------------------------

def row_cases(rows, run_row):
    """One case for each row of a table, named after the row."""
    return {row.name: (lambda row=row: run_row(row)) for row in rows}


def run_case_main(description, cases, extra_options=(), setup=None):
    """The command line that every black-box driver shares.

    --list prints the case names for CTest; otherwise the tool paths (and the
    driver's extra options, also kept in tools) are taken, setup(options)
    runs, then the one case.
    """
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--list", action="store_true", help="print the case names")
    needed = ["nuvo", "clipview", "launch", *extra_options]
    for name in needed:
        parser.add_argument("--" + name)
    parser.add_argument("case", nargs="?", choices=sorted(cases))
    options = parser.parse_args()
    if options.list:
        print(";".join(cases))
        return 0
    if not options.case or not all(getattr(options, name) for name in needed):
        parser.error("a case and " + ", ".join("--" + name for name in needed) + " are needed")
    if not (WINE_RUN and PREFIX):
        parser.error("NUVO_WINE_RUN and NUVO_WINEPREFIX must be set (run it through CTest)")
    for name in needed:
        setattr(tools, name, getattr(options, name))
    try:
        if setup is not None:
            setup(options)
        cases[options.case]()
    except CaseFailed as failure:
        print(f"FAIL {options.case}: {failure}", file=sys.stderr)
        return 1
    print(f"ok {options.case}")
    return 0
