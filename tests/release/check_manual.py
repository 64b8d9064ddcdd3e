#!/usr/bin/python3
"""Checks the user manual docs/nuvo11.txt as Notepad on Windows XP reads it,
and that every program message it quotes is one the program really prints.

Usage: check_manual.py MANUAL SOURCE_DIR

The manual must be Shift_JIS (code page 932) with CR LF line ends only. A
quoted text counts as a program message when it holds a non-ASCII character
and stands in 「」 or in double quotes on one line; it must then be part of a
text of nuvo.exe or nuvop.exe: a string of their resource scripts (src/*/*.rc,
the report's texts among them), or a text of the help screens
(src/command/screen_texts.txt, UTF-8). Placeholders of
the program's templates (%d, %s, %p, %08X) match either themselves or a value.
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from rc_text import unescape_rc  # noqa: E402

PLACEHOLDER_VALUES = {
    "%d": r"-?\d+",
    "%s": r".+?",
    "%p": r"[0-9A-F]{8}",
    "%08X": r"[0-9A-F]{8}",
}


def check_encoding(data):
    faults = []
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as error:
        line = data[:error.start].count(b"\n") + 1
        return None, [f"line {line}: not valid Shift_JIS (cp932) at byte {error.start}: {error.reason}"]
    if data.startswith(b"\xef\xbb\xbf"):
        faults.append("starts with a UTF-8 byte order mark")
    for number, line in enumerate(text.split("\r\n"), 1):
        if "\r" in line:
            faults.append(f"line {number}: a CR without LF")
        if "\n" in line:
            faults.append(f"line {number}: an LF without CR")
        for char in line:
            if (ord(char) < 0x20 and char not in "\r\n") or ord(char) == 0x7F:
                faults.append(f"line {number}: control character 0x{ord(char):02X}")
                break
    if not data.endswith(b"\r\n"):
        faults.append("the last line has no CR LF")
    return text, faults


def quoted_messages(text):
    """(line number, quoted text) for each quote that looks like a program message."""
    found = []
    for number, line in enumerate(text.split("\r\n"), 1):
        quotes = re.findall(r"「([^」]*)」", line)
        quotes += re.findall(r'"([^"]*)"', line)
        found.extend((number, quote) for quote in quotes if any(ord(c) > 0x7F for c in quote))
    return found


def resource_texts(rc_path):
    rc = rc_path.read_text(encoding="utf-8")
    return [unescape_rc(body) for body in re.findall(r'L?"((?:[^"\\\n]|\\.|"")*)"', rc)]


def help_screen_texts(command_dir):
    """The help screens' texts, from the one source the build writes them from."""
    path = command_dir / "screen_texts.txt"
    if not path.exists():
        return []
    entry = re.compile(r'^k[A-Za-z0-9]+ = "(.*)"$', re.M)
    return entry.findall(path.read_text(encoding="utf-8"))


def template_pattern(text):
    parts = re.split(r"(%08X|%d|%s|%p)", text)
    return "".join(PLACEHOLDER_VALUES.get(part, re.escape(part)) if i % 2 else re.escape(part)
                   for i, part in enumerate(parts))


def is_program_text(quote, texts):
    for text in texts:
        if quote in text:
            return True
        # A filled-in template, possibly with the report's closing full stop.
        for line in text.split("\r\n"):
            # A line of placeholders alone ("%s%s") would match anything.
            if not re.sub(r"%08X|%d|%s|%p", "", line).strip():
                continue
            pattern = template_pattern(line)
            if re.fullmatch(pattern, quote) or re.fullmatch(pattern + r"\.", quote):
                return True
    return False


def main(argv):
    if len(argv) != 3:
        print("usage: check_manual.py MANUAL SOURCE_DIR", file=sys.stderr)
        return 2
    manual = pathlib.Path(argv[1])
    source = pathlib.Path(argv[2])
    text, faults = check_encoding(manual.read_bytes())
    if text is not None:
        texts = [t for rc in sorted(source.glob("src/*/*.rc")) for t in resource_texts(rc)]
        help_texts = help_screen_texts(source / "src/command")
        if not help_texts:
            print(f"{manual}: note: no help screen source found; quotes checked against the resource scripts only")
        texts += help_texts
        quotes = quoted_messages(text)
        for number, quote in quotes:
            if not is_program_text(quote, texts):
                faults.append(f"line {number}: quotes 「{quote}」, which the program never prints")
    for fault in faults:
        print(f"{manual}: {fault}")
    if faults:
        return 1
    print(f"{manual}: Shift_JIS with CR LF only; {len(quotes)} quoted messages are the program's own")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
