#!/usr/bin/env bash
# Starts and stops the Wine session that the black-box tests run in.
#
#   NUVO_WINEPREFIX=<prefix> [NUVO_WINE_TEMPLATE=<template>] wine-session.sh start <keepalive.exe>
#   NUVO_WINEPREFIX=<prefix> wine-session.sh stop
#
# Several sessions may run at once, each with a prefix of its own.
#
# start makes the prefix if it is missing (Japanese locale, graphics driver
# x11 with null as fallback): as a copy of the template prefix when
# NUVO_WINE_TEMPLATE names one, which the first start makes (the others wait
# for it), since copying a prefix takes a second where wineboot takes ten or
# more. It then starts one Xvfb on a free display, one
# persistent wineserver and one keepalive.exe, whose message loop keeps the
# clipboard alive between the tests' program runs. The other test tools are
# taken from keepalive.exe's folder: debugger_recorder.exe becomes the
# prefix's debugger (AeDebug, started without asking), which leaves one file
# in <prefix>.session/debuggers for every program whose fault no filter of its
# own handled; clipview.exe touches the clipboard until an X11 client sees
# Wine's desktop process own it, so that start returns only once the desktop
# answers X11 clipboard requests. The session's state lives in
# <prefix>.session/: the display (file "display", which wine-run.sh reads),
# the ids of the processes and their logs. A watchdog ends the session after
# NUVO_WINE_SESSION_MAX_SECONDS (default 5400, the longest a CI run may
# take), should stop never come.
#
# stop ends every process of the session, by its recorded id, and the Wine
# processes of the prefix; it is safe to call twice or with no session.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="${NUVO_WINEPREFIX:?NUVO_WINEPREFIX names the test prefix}"
session="$prefix.session"
max_seconds="${NUVO_WINE_SESSION_MAX_SECONDS:-5400}"

export WINEPREFIX="$prefix" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }
pid_of() { cat "$session/$1.pid" 2>/dev/null || true; }

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tenths=$1; shift
    for ((i = 0; i < tenths; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    "$@"
}

# Tries the command after it until it succeeds or $1 seconds have passed.
wait_seconds() {
    local limit=$((SECONDS + $1)); shift
    until "$@"; do
        ((SECONDS < limit)) || return 1
        sleep 0.1
    done
}

# A Windows path for a Unix one: Wine shows the Unix root as drive Z:.
windows_path() {
    local path
    path="$(realpath -m "$1")"
    printf 'Z:%s' "${path//\//\\}"
}

# Changes the Windows clipboard, then asks X11 who owns the clipboard
# selection: Wine's desktop process takes it on a change once it listens.
desktop_answers() {
    "$here/wine-run.sh" "$1" empty </dev/null >/dev/null 2>&1 || return 1
    timeout 10 xclip -o -selection clipboard -t TARGETS </dev/null >/dev/null 2>&1
}

end_process() {
    local pid=$1
    alive "$pid" || return 0
    kill -TERM "$pid" 2>/dev/null || true
    if ! wait_for 50 bash -c "! kill -0 $pid 2>/dev/null"; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
}

stop() {
    [ -d "$session" ] || return 0
    local server watchdog
    server="$(pid_of wineserver)"
    watchdog="$(pid_of watchdog)"
    if alive "$server"; then
        # Ends every Wine process of this prefix, keepalive.exe included, and
        # lets the server write the registry before it goes.
        timeout 20 wineserver -k >/dev/null 2>&1 || true
        wait_for 100 bash -c "! kill -0 $server 2>/dev/null" || true
    fi
    end_process "$(pid_of keepalive)"
    end_process "$server"
    end_process "$(pid_of xvfb)"
    # The watchdog runs this very script when its time is up.
    if [ "$watchdog" != "$$" ] && alive "$watchdog"; then
        kill -TERM -- "-$watchdog" 2>/dev/null || kill -TERM "$watchdog" 2>/dev/null || true
    fi
    rm -rf "$session"
}

fail() {
    echo "wine-session: $*" >&2
    for log in "$session"/*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    stop
    exit 1
}

# Makes the template prefix unless it is there, one session at a time, then
# copies it to this session's prefix. The template's own server ends before
# the copy, so that its registry files are complete. The copy is made under
# another name and renamed, so that an interrupted one is never taken for a
# prefix. The copies, too, are made one at a time, each only when the disk
# has room for it: a disk filled midway breaks every session and the test
# logs with them, where a copy refused beforehand says why.
copy_template() {
    local template=$1
    mkdir -p "$(dirname "$template")"
    (
        flock 9
        if [ ! -f "$template/.nuvo-ready" ]; then
            rm -rf "$template"
            mkdir -p "$template"
            WINEPREFIX="$template" wineboot -i </dev/null >>"$session/wine.log" 2>&1 || exit 1
            WINEPREFIX="$template" timeout 60 wineserver -k >/dev/null 2>&1 || true
            WINEPREFIX="$template" timeout 60 wineserver -w >/dev/null 2>&1 || true
            touch "$template/.nuvo-ready"
        fi
        rm -rf "$prefix" "$prefix.copying"
        local need free
        need=$(($(du -sk "$template" | cut -f1) + 64 * 1024))
        free=$(df -Pk "$(dirname "$prefix")" | awk 'NR == 2 { print $4 }')
        if ((free < need)); then
            echo "wine-session: $((free / 1024)) MiB free under $(dirname "$prefix"), and a prefix takes $((need / 1024)) MiB" >&2
            exit 1
        fi
        cp -a "$template" "$prefix.copying" && mv "$prefix.copying" "$prefix"
    ) 9>"$template.lock"
}

start() {
    local keepalive="${1:?usage: wine-session.sh start <keepalive.exe>}"
    local tools clipview recorder
    tools="$(dirname "$(realpath "$keepalive")")"
    clipview="$tools/clipview.exe"
    recorder="$tools/debugger_recorder.exe"
    [ -f "$clipview" ] && [ -f "$recorder" ] ||
        { echo "wine-session: clipview.exe and debugger_recorder.exe must be beside $keepalive" >&2; exit 1; }
    stop  # whatever an interrupted run left behind
    mkdir -p "$session" "$prefix"

    # Every process below gets its own session and no terminal or pipe of the
    # caller, so that CTest does not wait for them and a Ctrl+C there does not
    # reach them.
    setsid Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 \
        3>"$session/displayfd" </dev/null >"$session/xvfb.log" 2>&1 &
    echo $! >"$session/xvfb.pid"
    wait_for 100 grep -q '[0-9]' "$session/displayfd" || fail "Xvfb did not start"
    export DISPLAY=":$(tr -dc 0-9 <"$session/displayfd")"

    if [ ! -f "$prefix/.nuvo-ready" ] && [ -n "${NUVO_WINE_TEMPLATE:-}" ]; then
        copy_template "$NUVO_WINE_TEMPLATE" || fail "could not make the prefix from $NUVO_WINE_TEMPLATE"
    fi

    setsid wineserver -f -p </dev/null >"$session/wineserver.log" 2>&1 &
    echo $! >"$session/wineserver.pid"

    if [ ! -f "$prefix/.nuvo-ready" ]; then
        wineboot -i </dev/null >>"$session/wine.log" 2>&1 || fail "wineboot -i failed"
        touch "$prefix/.nuvo-ready"
    fi
    # Windows must be possible without a display too (x11 when DISPLAY is set).
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f \
        </dev/null >>"$session/wine.log" 2>&1 || fail "could not set the graphics driver"
    # A fault that reaches no filter starts the recorder, not winedbg: no
    # dialog, and a record that outlives the faulting process. The system
    # fills in the process id and the event handle (%ld %ld).
    mkdir -p "$session/debuggers"
    local aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
    wine reg add "$aedebug" /v Debugger /t REG_SZ /f \
        /d "\"$(windows_path "$recorder")\" \"$(windows_path "$session/debuggers")\" %ld %ld" \
        </dev/null >>"$session/wine.log" 2>&1 || fail "could not set the debugger"
    wine reg add "$aedebug" /v Auto /t REG_SZ /d 1 /f \
        </dev/null >>"$session/wine.log" 2>&1 || fail "could not set the debugger"

    setsid "$here/wine-run.sh" "$keepalive" "--max-seconds=$max_seconds" \
        </dev/null >"$session/keepalive.log" 2>&1 &
    echo $! >"$session/keepalive.pid"
    wait_for 300 grep -q ready "$session/keepalive.log" || fail "keepalive.exe did not start"

    setsid bash -c 'sleep "$1"; exec "$2" stop' watchdog "$max_seconds" "$here/wine-session.sh" \
        </dev/null >"$session/watchdog.log" 2>&1 &
    echo $! >"$session/watchdog.pid"

    # Wine's desktop process answers X11 clipboard requests once its clipboard
    # thread is up, some time after the first window of the session.
    wait_seconds 60 desktop_answers "$clipview" ||
        fail "no X11 client sees Wine's desktop own the clipboard"
    echo "$DISPLAY" >"$session/display"
    echo "wine session up: DISPLAY=$DISPLAY, prefix $prefix"
}

case "${1:-}" in
    start) shift; start "$@" ;;
    stop) stop ;;
    *) echo "usage: wine-session.sh start <keepalive.exe> | stop" >&2; exit 2 ;;
esac
