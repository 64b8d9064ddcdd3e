#!/usr/bin/env bash
# Builds nuvo.exe and the baseline copy program, then prints how they compare
# under Wine (bench/run_bench.py) and the native line-reader benchmark.
#   scripts/bench.sh [--quick] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset windows >/dev/null && cmake --build --preset windows
cmake --preset native >/dev/null && cmake --build --preset native
echo "== line reader, native"
build/native/bench/reader_bench --benchmark_min_time=0.5
echo "== nuvo.exe against the baseline, under Wine"
python3 bench/run_bench.py build/windows "$@"
