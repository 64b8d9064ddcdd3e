#!/usr/bin/env bash
# Builds nuvo.exe, nuvop.exe and their baseline programs, then prints how they compare
# under Wine (bench/run_bench.py), the native line-reader benchmark and the
# costs of nuvop.exe /W (bench/watch_bench.py).
#   scripts/bench.sh [--quick] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset windows >/dev/null && cmake --build --preset windows
cmake --preset native >/dev/null && cmake --build --preset native
echo "== line reader, native (medians of 9 runs)"
build/native/bench/reader_bench --benchmark_min_time=0.3 --benchmark_repetitions=9 \
    --benchmark_report_aggregates_only=true --benchmark_out=build/native/reader_bench.json \
    --benchmark_out_format=json >/dev/null
python3 bench/reader_table.py build/native/reader_bench.json
echo "== nuvo.exe and nuvop.exe against their baselines, under Wine"
python3 bench/run_bench.py build/windows "$@"
echo "== nuvop.exe /W: latency, idle processor time, memory, clipboard hold, under Wine"
python3 bench/watch_bench.py build/windows "$@"
