#!/usr/bin/env bash
# Runs the fuzz targets for longer than the test run does, by hand:
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 600 s; every target,
#   one for each folder of tests/fuzz/corpus/)
# New inputs that grow coverage land in build/fuzz/corpus-<target>; a crash
# leaves its input in build/fuzz/ (crash-*), to be added to tests/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for corpus in tests/fuzz/corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
fi

bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
cd build/fuzz
for target in "${targets[@]}"; do
    work="corpus-$target"
    mkdir -p "$work"
    cp -n "../../tests/fuzz/corpus/$target/"* "$work/" 2>/dev/null || true
    echo "== $target for $seconds s"
    "tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -jobs="$(nproc)" -workers="$(nproc)" -print_final_stats=1 "$work"
done
