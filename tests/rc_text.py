"""The text of a resource-script string literal, shared by the checks of
tests/pe and tests/release.

    unescape_rc(body)   the text between the quotes of "..." or L"...":
                        \\r \\n \\t \\\\ \\" \\0 and a doubled quote become the
                        character they stand for; any other backslash stays
                        as it is, with the character after it
"""
import re

_SIMPLE = {"r": "\r", "n": "\n", "t": "\t", "\\": "\\", '"': '"', "0": "\0"}


def unescape_rc(body):
    return re.sub(r'\\(.)|""',
                  lambda m: _SIMPLE.get(m.group(1), m.group(0)) if m.group(1) else '"', body,
                  flags=re.S)
