#!/usr/bin/env bash
# Runs every test of nuvo: the native rules (plain and sanitized), the fuzz
# targets for a short while, and nuvo.exe itself under Wine. Installs what
# it lacks first; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
status=0
run_preset() {
    local preset=$1
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    (cd "build/$preset" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
}

run_preset native
run_preset sanitize
if [ -f CMakePresets.json ] && grep -q '"fuzz"' CMakePresets.json && [ -d tests/fuzz ] && [ -f tests/fuzz/CMakeLists.txt ]; then
    run_preset fuzz
fi
run_preset windows

exit "$status"
