#!/usr/bin/env bash
# Runs a Windows program under the build tree's private Wine prefix, with the
# Japanese locale that makes the ANSI and OEM code pages 932. When the test
# session (wine-session.sh) is up, the program joins its X display, so that
# all programs of the prefix share one desktop and one clipboard.
set -euo pipefail
export WINEPREFIX="${NUVO_WINEPREFIX:?NUVO_WINEPREFIX names the test prefix}"
export WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
if [ -s "$WINEPREFIX.session/display" ]; then
    DISPLAY="$(cat "$WINEPREFIX.session/display")"
    export DISPLAY
fi
exec wine "$@"
