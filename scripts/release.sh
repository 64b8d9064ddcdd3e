#!/usr/bin/env bash
# Builds the release of nuvo in OUTPUT_DIR: nuvo11.zip (every program of the
# build's list, programs.json, then nuvo11.txt and LICENSE.txt), a copy of each
# program beside it (nuvo.exe, nuvop.exe), and SHA256SUMS, the sha256sum lines
# of the zip and of each program, as release pages carry them.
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
# The programs, in the order of the list: name, image and resource script;
# and the project's version, the same for all.
programs=()
version=
while IFS=$'\t' read -r name exe rc program_version; do
    programs+=("$name" "$exe" "$rc")
    version=$program_version
done < <("$python" -c '
import json, sys
for p in json.load(open(sys.argv[1], encoding="utf-8")):
    print(p["name"], p["exe"], p["rc"], p["version"], sep="\t")' "$build/programs.json")
if [ "${#programs[@]}" -eq 0 ]; then
    echo "release: no programs in $build/programs.json" >&2
    exit 1
fi
names=()
for ((i = 0; i < ${#programs[@]}; i += 3)); do names+=("${programs[i]}"); done
cmake --build "$build" --target "${names[@]}"

# Nothing leaves here that would not load on XP or that misquotes the program.
exes=()
for ((i = 0; i < ${#programs[@]}; i += 3)); do
    "$python" "$root/tests/pe/check_pe.py" "${programs[i + 1]}" "${programs[i + 2]}" \
        "$root/src/command/screen_texts.txt" "$root/tests/pe/xp-api" "$version"
    exes+=("${programs[i + 1]}")
done
"$python" "$root/tests/release/check_manual.py" "$root/docs/nuvo11.txt" "$root"

zip="$out/nuvo11.zip"
shipped=()
for exe in "${exes[@]}"; do
    cp "$exe" "$out/$(basename "$exe")"
    shipped+=("$(basename "$exe")")
done
"$python" - "$zip" "$root/docs/nuvo11.txt" "$root/LICENSE" "${exes[@]}" <<'EOF'
import os
import sys
import time
import zipfile

zip_path, manual, license_path, *exes = sys.argv[1:]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
# The license is read on Windows: Notepad of XP wants CR LF, and Explorer
# picks the program for a double click by the extension (a bare LICENSE would
# ask which program to open it with).
with open(license_path, "rb") as f:
    license_text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
entries = []
for exe in exes:
    with open(exe, "rb") as f:
        entries.append((os.path.basename(exe), f.read()))
with open(manual, "rb") as f:
    entries.append(("nuvo11.txt", f.read()))
entries.append(("LICENSE.txt", license_text))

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
(cd "$out" && sha256sum nuvo11.zip "${shipped[@]}" >SHA256SUMS.part && mv SHA256SUMS.part SHA256SUMS)

echo "release: $zip"
cat "$out/SHA256SUMS"
