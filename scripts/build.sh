#!/usr/bin/env bash
# Builds nuvo.exe and nuvop.exe (build/windows/) and shows them at work under
# Wine: a Japanese and ASCII sample goes through a pipe into nuvo.exe, two
# other programs read the clipboard back, a Windows one and an X11 one, and
# nuvop.exe writes it to standard output again.
# Installs what it lacks first; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

build=build/windows
export NUVO_WINEPREFIX="$PWD/$build/demo-wineprefix"
trap 'scripts/wine-session.sh stop' EXIT
scripts/wine-session.sh start "$build/tests/wine/keepalive.exe"

sample=$'nuvo のデモ: 標準入力をクリップボードにコピーします。\nASCII line 2\n'
echo
echo "== the sample (UTF-8 here, Shift_JIS for nuvo.exe):"
printf '%s' "$sample"
# Under set -e a failing nuvo.exe would end the script here, before its
# status is shown.
set +e
printf '%s' "$sample" | iconv -f UTF-8 -t CP932 | scripts/wine-run.sh "$build/nuvo.exe"
statuses=("${PIPESTATUS[@]}")
set -e
echo "== nuvo.exe exit status: ${statuses[2]}"

echo "== the CF_TEXT item, as a Windows program reads it (bytes as hex, then as text):"
scripts/wine-run.sh "$build/tests/wine/clipview.exe" text | tee "$build/demo-clipboard.txt"
python3 -c 'import sys
for line in open(sys.argv[1]):
    if line.startswith("hex "):
        sys.stdout.write(bytes.fromhex(line[4:].strip()).rstrip(b"\0").decode("cp932"))' "$build/demo-clipboard.txt"

echo "== the same text, as an X11 program reads it (xclip):"
DISPLAY="$(cat "$NUVO_WINEPREFIX.session/display")" xclip -o -selection clipboard -t UTF8_STRING
echo

echo "== the same text, as nuvop.exe writes it to standard output (Shift_JIS, shown as UTF-8):"
scripts/wine-run.sh "$build/nuvop.exe" | iconv -f CP932 -t UTF-8
echo "== nuvop.exe exit status: ${PIPESTATUS[0]}"
