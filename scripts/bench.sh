#!/usr/bin/env bash
# Builds nuvo.exe, nuvop.exe and their baseline programs, then prints how they compare
# under Wine (bench/run_bench.py), the native line-reader benchmark and the
# costs of nuvop.exe /W (bench/watch_bench.py).
#   scripts/bench.sh [--quick] [--runs N] [--rounds N] [--cases LIST] [--parts LIST]
#                    [--against REV_OR_EXE] [run_bench.py's other options]
# --parts picks the sections, a comma list of reader (the native line reader),
# nuvo, nuvop (run_bench.py) and watch (watch_bench.py); all of them by default.
# --against REV builds the commit REV (nuvo and nuvop only) in a detached
# worktree under build/against/<full commit id>/, once, and times its nuvo.exe
# and nuvop.exe in the same rounds as this tree's (run_bench.py --other-nuvo,
# --other-nuvop); --against FILE takes FILE as the other nuvo.exe.
# --quick, --runs and --rounds go to run_bench.py and watch_bench.py, --cases
# and any other option to run_bench.py alone.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${NUVO_BUILD_JOBS:-2}"

parts=reader,nuvo,nuvop,watch
against=
run_args=()
watch_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --against) against="${2:?--against needs a commit or a nuvo.exe}"; shift 2 ;;
        --parts) parts="${2:?--parts needs a list}"; shift 2 ;;
        --quick) run_args+=("$1"); watch_args+=("$1"); shift ;;
        --runs | --rounds) run_args+=("$1" "${2:?$1 needs a number}"); watch_args+=("$1" "$2"); shift 2 ;;
        *) run_args+=("$1"); shift ;;
    esac
done
has_part() { [[ ",$parts," == *",$1,"* ]]; }

# Prints the build tree of commit $1's nuvo.exe and nuvop.exe, building them
# first where they are not built yet; all else goes to standard error.
build_against() {
    local commit tree
    if ! commit="$(git rev-parse --verify --quiet "$1^{commit}")"; then
        echo "bench.sh: --against $1 is neither a file nor a commit" >&2
        return 1
    fi
    tree="$PWD/build/against/$commit"
    if [ ! -e "$tree/.git" ]; then
        if [ -e "$tree" ]; then
            echo "bench.sh: $tree is there but is no worktree; remove it to build $1 afresh" >&2
            return 1
        fi
        git worktree prune
        git worktree add --detach "$tree" "$commit" >&2
    fi
    (
        cd "$tree"
        if [ ! -f build/windows/CMakeCache.txt ]; then
            cmake --preset windows >/dev/null
        fi
        cmake --build --preset windows --target nuvo nuvop -j "$jobs"
    ) >&2
    printf '%s\n' "$tree/build/windows"
}

bash scripts/setup.sh
cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs"
if [ -n "$against" ]; then
    if [ -f "$against" ]; then
        run_args+=(--other-nuvo "$(realpath "$against")")
    else
        echo "== building $against for the comparison"
        other_build="$(build_against "$against")"
        run_args+=(--other-nuvo "$other_build/nuvo.exe" --other-nuvop "$other_build/nuvop.exe")
    fi
fi
if has_part reader; then
    cmake --preset native >/dev/null && cmake --build --preset native -j "$jobs"
    echo "== line reader, native (medians of 9 runs)"
    build/native/bench/reader_bench --benchmark_min_time=0.3 --benchmark_repetitions=9 \
        --benchmark_report_aggregates_only=true --benchmark_out=build/native/reader_bench.json \
        --benchmark_out_format=json >/dev/null
    python3 bench/reader_table.py build/native/reader_bench.json
fi
run_parts="$(tr ',' '\n' <<<"$parts" | grep -xE 'nuvop?' | paste -sd, || true)"
if [ -n "$run_parts" ]; then
    echo "== nuvo.exe and nuvop.exe against their baselines, under Wine"
    python3 bench/run_bench.py build/windows --parts "$run_parts" "${run_args[@]}"
fi
if has_part watch; then
    echo "== nuvop.exe /W: latency, idle processor time, memory, clipboard hold, under Wine"
    python3 bench/watch_bench.py build/windows "${watch_args[@]}"
fi
