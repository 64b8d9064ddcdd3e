#!/usr/bin/python3
"""check_pe.py must name each fault of an image that XP would refuse.

Usage: check_pe_test.py BAD_EXE SOURCE_DIR
"""

import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent

EXPECTED = [
    "subsystem version is 6.00",
    "OS version is 6.00",
    "not large-address-aware",
    "imports KERNEL32.dll!GetTickCount64, which 32-bit Windows XP SP3 does not export",
    "imports from SHLWAPI.dll, which is not a Windows XP DLL of the export lists",
    "version resource is stored under language 0x0409",
    "fixed FileVersion is 1.0.0.0",
    "version resource FileDescription is '\uffe3",
    "version resource lacks InternalName",
    "version Translation names language 0x0409",
    "the report text kReportOutOfMemory ('メモリが足りません') is not in the image as Shift_JIS bytes",
    "the image holds a string table",
]


def main(argv):
    bad_exe, source = argv[1], pathlib.Path(argv[2])
    result = subprocess.run(
        [sys.executable, HERE / "check_pe.py", bad_exe, source / "src/nuvo/nuvo.rc",
         source / "src/command/screen_texts.txt", HERE / "xp-api", "1.1"],
        capture_output=True, text=True)
    print(result.stdout, end="")
    missing = [text for text in EXPECTED if text.lower() not in result.stdout.lower()]
    if result.returncode != 1:
        print(f"check_pe.py ended with {result.returncode}, not 1")
        return 1
    for text in missing:
        print(f"check_pe.py did not report: {text}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
