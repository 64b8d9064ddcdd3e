#!/usr/bin/env bash
# Two release builds of the same sources in different directories must give
# byte-identical nuvo.exe, nuvop.exe, nuvo11.zip and SHA256SUMS. The second copy has other path
# lengths, other file dates and another umask, so none of these may leak.
#
#   check_reproducible.sh SOURCE_DIR
set -euo pipefail

source_dir=$(cd "${1:?usage: check_reproducible.sh SOURCE_DIR}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/nuvo-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT

copy_sources() {
    mkdir -p "$1"
    if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            xargs -0 cp --parents -t "$1")
    else
        (cd "$source_dir" && tar --exclude=./build -cf - .) | (cd "$1" && tar -xf -)
    fi
}

a="$work/a/nuvo"
b="$work/second-checkout/of the same commit"
copy_sources "$a"
copy_sources "$b"
find "$b" -exec touch -h -d '2001-02-03 04:05:06' {} +

# The commit time is what names the entries' date; both builds share it.
epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 1767225600)
export SOURCE_DATE_EPOCH=$epoch NUVO_SKIP_SETUP=1

echo "== build 1 in $a"
"$a/scripts/release.sh" "$a/out" >"$work/build1.log" 2>&1 || { cat "$work/build1.log"; exit 1; }
echo "== build 2 in $b"
(umask 077 && "$b/scripts/release.sh" "$b/out") >"$work/build2.log" 2>&1 ||
    { cat "$work/build2.log"; exit 1; }

status=0
for f in nuvo.exe nuvop.exe nuvo11.zip SHA256SUMS; do
    if cmp -s "$a/out/$f" "$b/out/$f"; then
        echo "same: $f $(sha256sum <"$a/out/$f" | cut -c1-16)"
    else
        echo "DIFFERENT: $f; first differing bytes (offset, octal a, octal b):"
        cmp -l "$a/out/$f" "$b/out/$f" | head -5
        status=1
    fi
done

# A build path inside a program would also differ between machines.
for exe in nuvo.exe nuvop.exe; do
    for dir in "$a" "$b" "$work"; do
        if grep -qaF "$dir" "$a/out/$exe" "$b/out/$exe"; then
            echo "$exe holds the build path $dir"
            status=1
        fi
    done
    if ! /usr/bin/python3 -c '
import sys, pefile
stamp = pefile.PE(sys.argv[1], fast_load=True).FILE_HEADER.TimeDateStamp
sys.exit(stamp != 0 and f"{sys.argv[2]} has the link timestamp {stamp:#x}")' "$a/out/$exe" "$exe"; then
        status=1
    fi
done
# Every program beside the zip is listed.
for exe in nuvo.exe nuvop.exe; do
    if ! grep -q "  $exe\$" "$a/out/SHA256SUMS"; then
        echo "SHA256SUMS does not list $exe"
        status=1
    fi
done

# The sums must name the files beside them, as a downloader checks them.
if ! (cd "$a/out" && sha256sum --quiet -c SHA256SUMS); then
    echo "SHA256SUMS does not match the files beside it"
    status=1
fi

# What a Windows user unpacks: the license opens with a double click and
# reads in Notepad (an extension, CR LF only).
python_list='import json, sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
for i in archive.infolist():
    print(i.filename, i.date_time, hex(i.external_attr))
names = archive.namelist()
programs = [p["name"] + ".exe" for p in json.load(open(sys.argv[2], encoding="utf-8"))]
if names != programs + ["nuvo11.txt", "LICENSE.txt"]:
    sys.exit(f"the zip holds {names}, not {programs} and the manual and license")
license_text = archive.read("LICENSE.txt")
if license_text.count(b"\n") != license_text.count(b"\r\n"):
    sys.exit("LICENSE.txt has line ends other than CR LF")'
echo "zip entries:"
/usr/bin/python3 -c "$python_list" "$a/out/nuvo11.zip" "$a/out/cmake/programs.json" || status=1
exit $status
