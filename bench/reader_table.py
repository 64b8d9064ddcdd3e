#!/usr/bin/env python3
"""Prints the line-reader benchmark as a table of medians with ratios to memchr.

Usage: reader_table.py RESULTS.json   (Google Benchmark's JSON output, with
--benchmark_repetitions and aggregates)
"""
import json
import sys


def main():
    with open(sys.argv[1]) as f:
        results = json.load(f)["benchmarks"]
    medians = {}
    for r in results:
        if r.get("aggregate_name") == "median":
            name, arg = r["run_name"].split("/")
            medians[(name, int(arg))] = (r["bytes_per_second"], r.get("label", ""))
    print("%-22s %-14s %12s %14s" % ("input", "benchmark", "GB/s", "of memchr's"))
    for arg in sorted({a for n, a in medians if n == "MemchrLines"}):
        base, label = medians[("MemchrLines", arg)]
        for name in ("MemchrLines", "ReaderLines", "CaptureWhole"):
            if (name, arg) in medians:
                speed = medians[(name, arg)][0]
                print("%-22s %-14s %12.2f %14.2f" % (label, name, speed / 1e9, speed / base))
    # Placement's copy into the clipboard's block, alone and with the check
    # for a Unicode form (and, for UTF-8 text, the form written).
    if any(n == "PlacementCopy" for n, _ in medians):
        print()
        print("%-22s %-17s %12s %14s" % ("input", "benchmark", "GB/s", "of the copy's"))
        for arg in sorted({a for n, a in medians if n == "PlacementCopy"}):
            base, label = medians[("PlacementCopy", arg)]
            for name in ("PlacementCopy", "PlacementUnicode"):
                if (name, arg) in medians:
                    speed = medians[(name, arg)][0]
                    print("%-22s %-17s %12.2f %14.2f" % (label, name, speed / 1e9, speed / base))


if __name__ == "__main__":
    main()
