#!/usr/bin/env python3
"""cmake/screen_texts.py: refuses every character that Windows' code page 932
could convert otherwise than Python's cp932, and a name that stands twice,
naming the line, and writes the bytes of the rest as a C++ literal that means
the same bytes.

Usage: screen_texts_test.py SCRIPT SOURCE (src/command/screen_texts.txt)
"""
import os
import subprocess
import sys
import tempfile

REFUSED = [
    ("wave_dash", "\u301c"), ("fullwidth_tilde", "\uff5e"), ("minus_sign", "\u2212"),
    ("double_vertical_line", "\u2016"), ("em_dash", "\u2014"), ("yen_sign", "\u00a5"),
    ("nec_circled_digit", "\u2460"), ("ibm_extension_kanji", "\u9ed1"), ("tab", "\t"),
    ("not_in_code_page", "\u00e9"),
]
ACCEPTED = 'kFine = "  [/X]  東京、ｶﾅ。"\\\\"'


def run(script, source_text, work):
    source = os.path.join(work, "texts.txt")
    with open(source, "w", encoding="utf-8") as f:
        f.write(source_text)
    return subprocess.run([sys.executable, script, source, os.path.join(work, "out", "t.h"),
                           os.path.join(work, "fixtures")], capture_output=True, text=True)


def main():
    script, real = sys.argv[1:3]
    with open(real, encoding="utf-8") as f:
        screens = f.read()
    faults = []
    with tempfile.TemporaryDirectory() as work:
        for name, char in REFUSED:
            result = run(script, 'kGood = "ok"\nkBad = "a%sb"\n' % char + screens, work)
            if result.returncode == 0 or ":2: kBad" not in result.stderr:
                faults.append("%s: not refused on line 2 (%r)" % (name, result.stderr))
        # A name that stands twice: the second line that has it is named.
        twice = screens + 'kTwice = "one"\nkOther = "x"\nkTwice = "two"\n'
        line = twice.count("\n")
        result = run(script, twice, work)
        if result.returncode == 0 or ":%d: kTwice stands twice" % line not in result.stderr:
            faults.append("a name that stands twice: not refused on line %d (%r)"
                          % (line, result.stderr))
        result = run(script, screens + ACCEPTED + "\n", work)
        if result.returncode != 0:
            faults.append("accepted text refused: " + result.stderr)
        else:
            with open(os.path.join(work, "out", "t.h"), encoding="utf-8") as f:
                header = f.read()
            literal = header.split("kFine = ", 1)[1].rsplit(";", 1)[0]
            # The literal, read back as C reads it, is the text's cp932 bytes.
            program = os.path.join(work, "t.c")
            with open(program, "w") as f:
                f.write('#include <stdio.h>\nint main(void){static const char s[] = %s;'
                        'fwrite(s, 1, sizeof s - 1, stdout); return 0;}\n' % literal)
            subprocess.run(["cc", "-o", program + ".exe", program], check=True)
            got = subprocess.run([program + ".exe"], capture_output=True).stdout
            want = '  [/X]  東京、ｶﾅ。"\\\\'.encode("cp932")
            if got != want:
                faults.append("literal gives %r, not %r" % (got, want))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
