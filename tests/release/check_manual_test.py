#!/usr/bin/python3
"""The manual check must reject what Notepad or a reader would trip over."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
CHECK = HERE / "check_manual.py"

GOOD = "「クリップボードを開くことができません」\r\n".encode("cp932")


def run_check(data):
    with tempfile.TemporaryDirectory() as folder:
        manual = pathlib.Path(folder) / "nuvo11.txt"
        manual.write_bytes(data)
        result = subprocess.run([sys.executable, CHECK, manual, SOURCE],
                                capture_output=True, text=True)
    return result.returncode, result.stdout


class ManualCheck(unittest.TestCase):
    def test_accepts(self):
        cases = {
            "a message of the string table": GOOD,
            "a filled-in template": "「I/O エラー (6)」\r\n".encode("cp932"),
            "a template as written": "「外部例外 %08X」\r\n".encode("cp932"),
            "part of a help screen line": "「標準入力の最後の行のみをコピー。」\r\n".encode("cp932"),
            "part of nuvop's screen": "「クリップボードのテキストを標準出力に書き出します。」\r\n".encode("cp932"),
            "ASCII quotes are not messages": '"nuvo11.txt" 「.」\r\n'.encode("cp932"),
        }
        for name, data in cases.items():
            with self.subTest(name):
                status, output = run_check(data)
                self.assertEqual(status, 0, output)

    def test_rejects(self):
        cases = {
            "a message the program never prints":
                ("「クリップボードが開けません」\r\n".encode("cp932"), "never prints"),
            "a template filled in wrongly": ("「I/O エラー (x)」\r\n".encode("cp932"), "never prints"),
            "a Japanese text in double quotes": ('"メモリ不足"\r\n'.encode("cp932"), "never prints"),
            "a lone LF": (GOOD + b"a\nb\r\n", "an LF without CR"),
            "a lone CR": (GOOD + b"a\rb\r\n", "a CR without LF"),
            "a tab": (GOOD + b"a\tb\r\n", "control character 0x09"),
            "no final line end": (GOOD + b"end", "the last line has no CR LF"),
            "UTF-8 instead of Shift_JIS": ("「メモリが足りません」\r\n".encode("utf-8"), "not valid Shift_JIS"),
            "a broken double-byte character": (GOOD + b"\x81\x20\r\n", "not valid Shift_JIS"),
        }
        for name, (data, fault) in cases.items():
            with self.subTest(name):
                status, output = run_check(data)
                self.assertEqual(status, 1, output)
                self.assertIn(fault, output)


if __name__ == "__main__":
    unittest.main()
