#!/usr/bin/env python3
"""Black-box tests of the copy run: the real nuvo.exe under Wine.

Each case feeds nuvo.exe its standard input the way a console user would (a
pipe, a closed stream, a null handle) and then checks the exit status, the
bytes on standard output and standard error, and what the clipboard holds
afterwards, read by clipview.exe in a later process or by an X11 client.

    copy_run_test.py --list
    copy_run_test.py --nuvo NUVO --clipview CLIPVIEW --launch LAUNCH CASE

Needs the Wine session of the tests (NUVO_WINEPREFIX, NUVO_WINE_RUN set by CTest).
"""
import argparse
import os
import re
import subprocess
import sys
import time

WINE_RUN = os.environ.get("NUVO_WINE_RUN", "")
PREFIX = os.environ.get("NUVO_WINEPREFIX", "")
TIMEOUT = 60

# Input with ASCII, a Shift_JIS word (日本語), both line ends and no final one.
MIXED_INPUT = b"abc\n" + "日本語".encode("cp932") + b"\r\nx"
MIXED_TEXT = b"abc\r\n" + "日本語".encode("cp932") + b"\r\nx\r\n"

# What clipview.exe fill leaves: every one of them must go when nuvo copies.
FILLED_FORMATS = {"CF_TEXT", "CF_UNICODETEXT", "NuvoTestPrivate", "CF_DIB", "CF_HDROP"}
# What the system may offer besides a placed CF_TEXT, derived from it.
SYNTHESISED_FROM_TEXT = {"CF_OEMTEXT", "CF_UNICODETEXT", "CF_LOCALE"}

tools = argparse.Namespace()


class CaseFailed(Exception):
    pass


def check(condition, what, *details):
    if not condition:
        raise CaseFailed("\n".join([what] + [str(d) for d in details]))


def windows_path(path):
    # Wine's drive Z: is the Unix root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(program, *args, stdin=b"", stderr=subprocess.PIPE):
    """Runs a Windows program; stdin is bytes to pipe in or a file object."""
    command = [WINE_RUN, program, *args]
    if isinstance(stdin, bytes):
        return subprocess.run(command, input=stdin, stdout=subprocess.PIPE, stderr=stderr,
                              timeout=TIMEOUT)
    return subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, stderr=stderr,
                          timeout=TIMEOUT)


def clipview(*args):
    result = wine(tools.clipview, *args)
    check(result.returncode == 0, f"clipview {' '.join(args)} failed with {result.returncode}",
          result.stderr.decode(errors="replace"))
    return result.stdout.decode("ascii")


def clipboard_formats():
    return [line.split(" ", 1)[1] for line in clipview("formats").splitlines()]


def clipboard_text():
    """The CF_TEXT block: (GlobalSize, all bytes of the block)."""
    size_line, hex_line = clipview("text").splitlines()
    return int(size_line.split()[1]), bytes.fromhex(hex_line[len("hex "):])


def fill_clipboard():
    clipview("fill")
    formats = set(clipboard_formats())
    check(FILLED_FORMATS <= formats, "clipview fill did not place its formats", formats)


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


def check_success(result, text):
    check(result.returncode == 0, f"exit status {result.returncode}", result.stderr)
    check(result.stdout == b"", "something on standard output", result.stdout)
    check(result.stderr == b"", "something on standard error", result.stderr)
    check_placed(text)


def report_pattern(kind, message):
    """The three-line failure report as Shift_JIS bytes, any address."""
    def sjis(text):
        return re.escape(text.encode("cp932"))
    return (sjis(kind + " がモジュール nuvo.exe の ") + rb"[0-9A-F]{8}" +
            sjis(" で発生しました。\r\n" + message + "\r\n\r\n"))


def check_report(stderr, kind, message):
    check(re.fullmatch(report_pattern(kind, message), stderr, re.DOTALL) is not None,
          "wrong failure report",
          f"expected {kind} / {message}",
          f"got bytes {stderr!r}",
          f"as cp932  {stderr.decode('cp932', errors='replace')!r}")


def check_failure(result, kind, message):
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1", result.stderr)
    check(result.stdout == b"", "something on standard output", result.stdout)
    check_report(result.stderr, kind, message)


def launch(*options, stdin=b""):
    """Starts nuvo.exe through launch.exe with the given --std...=null options."""
    command_line = f'"{windows_path(tools.nuvo)}"'.encode("ascii")
    return wine(tools.launch, *options, "--cmdline-hex=" + command_line.hex(), stdin=stdin)


def nuvo_with_stdin_closed(stderr=subprocess.PIPE):
    # The shell closes descriptor 0 before Wine starts nuvo.exe.
    return subprocess.run(["bash", "-c", 'exec "$0" "$1" <&-', WINE_RUN, tools.nuvo],
                          stdout=subprocess.PIPE, stderr=stderr, timeout=TIMEOUT)


# --- cases ---------------------------------------------------------------

def whole_copy_ascii_and_shift_jis():
    fill_clipboard()
    check_success(wine(tools.nuvo, stdin=MIXED_INPUT), MIXED_TEXT)


def pipe_bytes_pass_unchanged():
    # NUL stays, a lone CR goes, CR CR LF ends one line, Ctrl+Z ends the input.
    check_success(wine(tools.nuvo, stdin=b"a\0b\rc\r\r\nd\x1ae\n"), b"a\0bc\r\nd\r\n")


def large_input_over_many_reads():
    lines = [b"%06d \x93\xfa\x96\x7b" % i + (b"\r\n" if i % 3 else b"\n") for i in range(200000)]
    text = b"".join(line.rstrip(b"\r\n") + b"\r\n" for line in lines)
    check_success(wine(tools.nuvo, stdin=b"".join(lines)), text)


def empty_input():
    fill_clipboard()
    check_success(wine(tools.nuvo, stdin=b""), b"\r\n")


def content_outlives_the_run():
    check_success(wine(tools.nuvo, stdin=b"still here\n"), b"still here\r\n")
    # Longer than Wine keeps a clipboard whose owner has gone, were the
    # data only promised rather than handed over.
    time.sleep(2.5)
    check_placed(b"still here\r\n")


def earlier_formats_gone():
    fill_clipboard()
    check_success(wine(tools.nuvo, stdin=b"new\n"), b"new\r\n")
    formats = clipboard_formats()
    check(formats[:1] == ["CF_TEXT"], "CF_TEXT is not the first format", formats)
    check(set(formats) - {"CF_TEXT"} <= SYNTHESISED_FROM_TEXT,
          "formats beyond CF_TEXT and those derived from it", formats)


def clipboard_held_open():
    fill_clipboard()
    holder = subprocess.Popen([WINE_RUN, tools.clipview, "hold", "4"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    try:
        check(holder.stdout.readline() == b"holding\n", "clipview did not hold the clipboard",
              holder.stderr.read() if holder.poll() is not None else "")
        result = wine(tools.nuvo, stdin=b"new\n")
    finally:
        holder.wait(timeout=TIMEOUT)
    check_failure(result, "Exception", "クリップボードを開くことができません.")
    check_clipboard_kept()


def stdin_null_handle():
    fill_clipboard()
    check_failure(launch("--stdin=null"), "EInOutError", "I/O エラー (6).")
    check_clipboard_kept()


def stdin_closed_by_shell():
    fill_clipboard()
    # Wine gives error 1 here, where Windows would not start the read at all.
    check_failure(nuvo_with_stdin_closed(), "EInOutError", "I/O エラー (1).")
    check_clipboard_kept()


def stderr_to_file():
    path = os.path.join(os.path.dirname(PREFIX), "copy_run_stderr.txt")
    with open(path, "wb") as stderr:
        result = nuvo_with_stdin_closed(stderr=stderr)
    with open(path, "rb") as stderr:
        written = stderr.read()
    os.remove(path)
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1")
    check_report(written, "EInOutError", "I/O エラー (1).")


def stderr_null_handle():
    fill_clipboard()
    result = launch("--stdin=null", "--stderr=null")
    check(result.returncode == 1, f"exit status {result.returncode}, expected 1")
    check(result.stdout == b"" and result.stderr == b"", "output with no standard error",
          result.stdout, result.stderr)
    check_clipboard_kept()


def x11_client_reads_copy():
    check_success(wine(tools.nuvo, stdin=MIXED_INPUT), MIXED_TEXT)
    with open(PREFIX + ".session/display") as display:
        environment = dict(os.environ, DISPLAY=display.read().strip())
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                            stdin=subprocess.DEVNULL, capture_output=True, env=environment,
                            timeout=TIMEOUT)
    check(result.returncode == 0, "xclip failed", result.stderr)
    expected = MIXED_TEXT.decode("cp932").replace("\r\n", "\n").encode("utf-8")
    check(result.stdout == expected, "X11 client read other text", expected, result.stdout)


CASES = {case.__name__: case for case in [
    whole_copy_ascii_and_shift_jis,
    pipe_bytes_pass_unchanged,
    large_input_over_many_reads,
    empty_input,
    content_outlives_the_run,
    earlier_formats_gone,
    clipboard_held_open,
    stdin_null_handle,
    stdin_closed_by_shell,
    stderr_to_file,
    stderr_null_handle,
    x11_client_reads_copy,
]}


def run_case_main(description, cases, extra_options=(), setup=None):
    """The command line that every black-box driver shares.

    --list prints the case names for CTest; otherwise the tool paths (and the
    driver's extra options) are taken, setup(options) runs, then the one case.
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
    tools.nuvo, tools.clipview, tools.launch = options.nuvo, options.clipview, options.launch
    if setup is not None:
        setup(options)
    try:
        cases[options.case]()
    except CaseFailed as failure:
        print(f"FAIL {options.case}: {failure}", file=sys.stderr)
        return 1
    print(f"ok {options.case}")
    return 0


def main():
    return run_case_main(__doc__.splitlines()[0], CASES)


if __name__ == "__main__":
    sys.exit(main())
