#!/usr/bin/env python3
"""Writes the usage screens' and the failure report's texts as Shift_JIS
bytes, and the screens the tests expect, from their one UTF-8 source.

Usage: screen_texts.py [--version=VERSION] SOURCE HEADER FIXTURE_DIR [REPORT_HEADER]

SOURCE is src/command/screen_texts.txt; HEADER the C++ header with one
std::string_view of Shift_JIS bytes per entry of the screens; REPORT_HEADER
the same for the report's entries (those named kReport...), which HEADER
leaves out; FIXTURE_DIR receives
short.txt, detailed.txt and nuvop.txt, the screens as nuvo.exe and nuvop.exe
write them (CR LF after every line, no name notice). VERSION (the project's)
takes the place of every @VERSION@ in the texts.

The bytes come from Python's cp932 codec. Windows' code page 932 is the one
that counts, and where the two could disagree the build fails: a character
must lie in a set that both map alike, one for one (see Refusal below).
"""
import os
import re
import sys

ENTRY = re.compile(r'^(k[A-Za-z0-9]+) = "(.*)"$')

# Characters that Python's cp932 and Windows' code page 932 take differently,
# or that stand for one of two bytes pairs: Python turns WAVE DASH into 81 60
# (which both read back as FULLWIDTH TILDE), Windows best-fits it there or to
# "?" depending on the call's flags, and the other pairs are alike. Refused
# on both sides, so that the text always says which one is meant.
DIFFERING = {
    "\u301c": "WAVE DASH", "\uff5e": "FULLWIDTH TILDE",
    "\u2016": "DOUBLE VERTICAL LINE", "\u2225": "PARALLEL TO",
    "\u2212": "MINUS SIGN", "\uff0d": "FULLWIDTH HYPHEN-MINUS",
    "\u2014": "EM DASH", "\u2015": "HORIZONTAL BAR",
    "\u00a2": "CENT SIGN", "\uffe0": "FULLWIDTH CENT SIGN",
    "\u00a3": "POUND SIGN", "\uffe1": "FULLWIDTH POUND SIGN",
    "\u00ac": "NOT SIGN", "\uffe2": "FULLWIDTH NOT SIGN",
    "\u00a5": "YEN SIGN", "\u203e": "OVERLINE",
}

# Double-byte characters of JIS X 0208 only: symbols, digits, Latin, kana,
# Greek and Cyrillic (lead bytes 81-84) and the kanji (88-9F, E0-EA). The NEC
# and IBM extensions (87, ED-EE, FA-FC) have two byte pairs for many
# characters, of which each converter picks its own.
DOUBLE_BYTE_LEADS = set(range(0x81, 0x85)) | set(range(0x88, 0xA0)) | set(range(0xE0, 0xEB))


def refusal(char):
    """Why char cannot be written, or None."""
    if char in DIFFERING:
        return "%s: Windows and Python convert it or its look-alike differently" % DIFFERING[char]
    try:
        data = char.encode("cp932")
    except UnicodeEncodeError:
        return "not in code page 932"
    if data.decode("cp932") != char:
        return "code page 932 reads %s back as U+%04X" % (data.hex(), ord(data.decode("cp932")))
    if len(data) == 1:
        if 0x20 <= data[0] <= 0x7E or 0xA1 <= data[0] <= 0xDF:
            return None
        return "a control or undefined byte"
    if data[0] not in DOUBLE_BYTE_LEADS:
        return "an extension character (lead byte %02X) with more than one byte pair" % data[0]
    return None


def read_entries(path):
    entries, faults = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            match = ENTRY.match(line)
            if not match:
                faults.append('%s:%d: not of the form name = "text"' % (path, number))
                continue
            name, text = match.groups()
            if name in entries:
                faults.append("%s:%d: %s stands twice" % (path, number, name))
            for column, char in enumerate(text, 1):
                why = refusal(char)
                if why:
                    faults.append("%s:%d: %s: %r (U+%04X) at character %d: %s"
                                  % (path, number, name, char, ord(char), column, why))
            entries[name] = text
    return entries, faults


def c_literal(data):
    """A C++ string literal of data's bytes, ASCII kept readable."""
    out, after_hex = [], False
    for byte in data:
        char = chr(byte)
        if byte >= 0x80 or byte < 0x20:
            out.append("\\x%02X" % byte)
            after_hex = True
            continue
        # A hex digit right after a hex escape would join it.
        if after_hex and char in "0123456789abcdefABCDEF":
            out.append('" "')
        out.append("\\" + char if char in '"\\' else char)
        after_hex = False
    return '"' + "".join(out) + '"'


REPORT_PREFIX = "kReport"


def header(entries, source, what="the usage screens' texts", namespace="nuvo::screen"):
    lines = ["// Written by cmake/screen_texts.py from %s; edit that file." % source,
             "// Shift_JIS bytes of %s." % what,
             "#pragma once", "", "#include <string_view>", "", "namespace %s {" % namespace, ""]
    for name, text in entries.items():
        lines.append("// " + text)
        lines.append("inline constexpr std::string_view %s = %s;"
                     % (name, c_literal(text.encode("cp932"))))
    lines += ["", "}  // namespace %s" % namespace, ""]
    return "\n".join(lines)


def screens(t):
    """The screens as nuvo.exe and nuvop.exe write them for a program file of
    their own name: the lines in order, the same way help_screen.cpp and
    nuvop_help_screen.cpp put them together."""
    digits = t["kVersion"].replace(".", "")

    # The lines every screen shares, as screen_writer.h writes them.
    def head(title, name, usage):
        return ["", t[title], "", name + t[usage], ""]

    def foot(product_line):
        return ["", t[product_line] + t["kVersionPiece"], t["kCopyrightStart"] + t["kCopyrightEnd"]]

    switches = [t["kHeadSwitch"], t["kTailSwitch"]]
    short = head("kTitle", "nuvo", "kUsage") + [t["kMoreHelp"]] + switches + \
        [t["kDefault"]] + foot("kProductLine")
    detailed = head("kTitle", "nuvo", "kUsage") + \
        [t["kShortHelp"], t["kOtherPrefixes"], t["kDocumentStart"] + digits + t["kDocumentEnd"],
         ""] + switches + [t["kBothSwitches"], t["kDefault"]] + foot("kProductLine")
    nuvop = head("kNuvopTitle", "nuvop", "kNuvopUsage") + \
        [t["kNuvopHelp"], t["kNuvopOthers"], t["kNuvopUnicode"], t["kNuvopLf"],
         t["kNuvopFormats"], t["kNuvopPicture"], t["kNuvopHtml"], t["kNuvopHtmlDocument"],
         t["kNuvopRtf"], t["kNuvopOneOutput"], t["kNuvopLfToo"],
         t["kNuvopWatch"], t["kNuvopZero"], t["kNuvopDefault"], t["kNuvopFiles"]] + foot("kNuvopProductLine")
    return {"short.txt": short, "detailed.txt": detailed, "nuvop.txt": nuvop}


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    version = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--version=")]
    arguments = [a for a in sys.argv[1:] if not a.startswith("--version=")]
    source, header_path, fixture_dir = arguments[0:3]
    report_path = arguments[3] if len(arguments) > 3 else None
    entries, faults = read_entries(source)
    if version:
        entries = {k: v.replace("@VERSION@", version[0]) for k, v in entries.items()}
    if faults:
        for fault in faults:
            print("error: " + fault, file=sys.stderr)
        return 1
    report = {k: v for k, v in entries.items() if k.startswith(REPORT_PREFIX)}
    screen = {k: v for k, v in entries.items() if not k.startswith(REPORT_PREFIX)}
    os.makedirs(os.path.dirname(header_path), exist_ok=True)
    os.makedirs(fixture_dir, exist_ok=True)
    write(header_path, header(screen, os.path.basename(source)).encode("utf-8"))
    if report_path:
        os.makedirs(os.path.dirname(report_path), exist_ok=True)
        write(report_path, header(report, os.path.basename(source), "the failure report's texts",
                                  "nuvo::report").encode("utf-8"))
    for name, lines in screens(screen).items():
        write(os.path.join(fixture_dir, name),
                         b"".join(line.encode("cp932") + b"\r\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
