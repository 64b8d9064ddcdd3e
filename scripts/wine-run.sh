#!/usr/bin/env bash
# Runs a Windows program under the Wine prefix that NUVO_WINEPREFIX names, with
# the Japanese locale that makes the ANSI and OEM code pages 932, or the locale
# that NUVO_WINE_LANG names (C.UTF-8 makes them 1252 and 437).
# NUVO_WINE_LC_CTYPE, when set, gives the character type (and with it the
# system's locale and ANSI code page) a locale of its own, while NUVO_WINE_LANG
# (or the Japanese one) stays the user's locale. When the prefix's session
# (wine-session.sh) is up, the program joins its X display, so that all
# programs of the prefix share one desktop and one clipboard.
set -euo pipefail
export WINEPREFIX="${NUVO_WINEPREFIX:?NUVO_WINEPREFIX names the test prefix}"
locale="${NUVO_WINE_LANG:-ja_JP.UTF-8}"
export WINEDEBUG=-all LANG="$locale" LC_ALL="$locale"
if [ -n "${NUVO_WINE_LC_CTYPE:-}" ]; then
    unset LC_ALL
    export LC_CTYPE="$NUVO_WINE_LC_CTYPE"
fi
if [ -s "$WINEPREFIX.session/display" ]; then
    DISPLAY="$(cat "$WINEPREFIX.session/display")"
    export DISPLAY
fi
exec wine "$@"
