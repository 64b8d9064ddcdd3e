#!/usr/bin/env bash
# Builds the release of nuvo in OUTPUT_DIR: nuvo11.zip (nuvo.exe, nuvop.exe,
# nuvo11.txt and LICENSE.txt), a copy of nuvo.exe, and SHA256SUMS, the
# sha256sum lines of the zip and of nuvo.exe, as release pages carry them.
#
#   scripts/release.sh [OUTPUT_DIR]       (default: build/release)
#
# The same commit gives the same bytes, wherever it is checked out: the link
# has no timestamp, source paths are mapped away, and the zip's entries have a
# fixed order, date and attributes. Their date is the commit's time (or
# SOURCE_DATE_EPOCH when set, or 2026-01-01 outside a git checkout).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/release}" && cd "${1:-$root/build/release}" && pwd)
build="$out/cmake"
# Debian's python3-pefile belongs to the system python, not to one earlier on PATH.
python=/usr/bin/python3

if [ "${NUVO_SKIP_SETUP:-}" != 1 ]; then
    "$root/scripts/setup.sh"
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1767225600)
fi
export SOURCE_DATE_EPOCH

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target nuvo nuvop

# Nothing leaves here that would not load on XP or that misquotes the program.
"$python" "$root/tests/pe/check_pe.py" "$build/nuvo.exe" "$root/src/nuvo/nuvo.rc" \
    "$root/src/command/screen_texts.txt" "$root/tests/pe/xp-api"
"$python" "$root/tests/pe/check_pe.py" "$build/nuvop.exe" "$root/src/nuvop/nuvop.rc" \
    "$root/src/command/screen_texts.txt" "$root/tests/pe/xp-api"
"$python" "$root/tests/release/check_manual.py" "$root/docs/nuvo11.txt" "$root"

zip="$out/nuvo11.zip"
cp "$build/nuvo.exe" "$out/nuvo.exe"
"$python" - "$zip" "$build/nuvo.exe" "$root/docs/nuvo11.txt" "$root/LICENSE" <<'EOF'
import os
import sys
import time
import zipfile

zip_path, exe, manual, license_path = sys.argv[1:]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
# The license is read on Windows: Notepad of XP wants CR LF, and Explorer
# picks the program for a double click by the extension (a bare LICENSE would
# ask which program to open it with).
with open(license_path, "rb") as f:
    license_text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
with open(exe, "rb") as f:
    exe_bytes = f.read()
with open(os.path.join(os.path.dirname(exe), "nuvop.exe"), "rb") as f:
    nuvop_bytes = f.read()
with open(manual, "rb") as f:
    manual_bytes = f.read()
entries = [("nuvo.exe", exe_bytes), ("nuvop.exe", nuvop_bytes), ("nuvo11.txt", manual_bytes),
           ("LICENSE.txt", license_text)]

temporary = zip_path + ".part"
with zipfile.ZipFile(temporary, "w") as archive:
    for name, data in entries:
        info = zipfile.ZipInfo(name, date_time=max(stamp, (1980, 1, 1, 0, 0, 0)))
        info.create_system = 0          # MS-DOS: no Unix mode bits from this machine
        info.external_attr = 0x20       # FILE_ATTRIBUTE_ARCHIVE
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, data, compresslevel=9)
os.replace(temporary, zip_path)
EOF

# Names without directories, so that sha256sum -c works beside the files.
(cd "$out" && sha256sum nuvo11.zip nuvo.exe >SHA256SUMS.part && mv SHA256SUMS.part SHA256SUMS)

echo "release: $zip"
cat "$out/SHA256SUMS"
