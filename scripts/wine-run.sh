#!/usr/bin/env bash
# Runs a Windows program under the build tree's private Wine prefix, with the
# Japanese locale that makes the ANSI and OEM code pages 932.
set -euo pipefail
export WINEPREFIX="${NUVO_WINEPREFIX:?NUVO_WINEPREFIX names the test prefix}"
export WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
exec wine "$@"
