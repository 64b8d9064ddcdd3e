#!/usr/bin/env bash
# Installs what building and testing nuvo needs on Debian 12, and nothing twice.
# Safe to run again: every step checks before it acts.
set -euo pipefail

need_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(
    cmake ninja-build g++ clang-14 libclang-rt-14-dev clang-format-14
    googletest libgtest-dev libbenchmark-dev
    g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev
    wine wine32:i386 xvfb xclip x11-utils
    locales time zip python3 python3-pefile
    libz-mingw-w64-dev zlib1g-dev libstb-dev
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    need_root dpkg --add-architecture i386
    updated=no
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ] || [ "${updated:-yes}" = no ]; then
    export DEBIAN_FRONTEND=noninteractive
    need_root apt-get update -q
    if [ "${#missing[@]}" -gt 0 ]; then
        need_root apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
fi

# Wine's ANSI and OEM code pages follow LANG; the tests want 932 for both,
# and one test an English user locale over the Japanese code pages.
for wanted in ja_JP en_US; do
    if ! locale -a 2>/dev/null | grep -qiE "^$wanted\.utf-?8\$"; then
        if ! grep -qE "^$wanted\.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
            echo "$wanted.UTF-8 UTF-8" | need_root tee -a /etc/locale.gen >/dev/null
        fi
        need_root locale-gen
    fi
done
