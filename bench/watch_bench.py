#!/usr/bin/env python3
"""The costs of nuvop.exe /W under Wine, as figures to read.

Usage: watch_bench.py BUILD_DIR [--quick]

Starts a Wine session of its own and runs bench/watch_probe.exe, which times
from inside Wine: the latency from a writer's CloseClipboard to the record's
arrival (median and worst over a few hundred copies), the processor time the
watch takes while nothing is copied for 10 s, its private memory after ten
and after a thousand copies of 1 MiB, and how long it keeps the clipboard
open to read a copy of 1 MiB beside one-shot nuvop.exe reading the same.
Then the same through the viewer chain (the XP path). Nothing here passes
or fails.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_bench import Wine  # noqa: E402

CHAIN = "NUVOP_TEST_ONLY_VIEWER_CHAIN_7Q4K"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def probe(wine, build, quick, chain):
    nuvop = '"%s"' % windows_path(os.path.join(build, "nuvop.exe"))
    env = dict(wine.env)
    env.pop(CHAIN, None)
    if chain:
        env[CHAIN] = "1"
    command = [wine.run_script, os.path.join(build, "bench", "watch_probe.exe"),
               "--cmdline-hex=" + (nuvop + " /W").encode().hex(),
               "--oneshot-hex=" + nuvop.encode().hex(),
               "--copies=%d" % (100 if quick else 300),
               "--large=%d" % (100 if quick else 1000),
               "--idle-ms=%d" % (3000 if quick else 10000)]
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=1800)
    figures = {line.split()[0]: line.split()[1:] for line in result.stdout.splitlines() if line}
    if result.returncode != 0 or "latency" not in figures:
        print("  the probe failed (%d): %s" % (result.returncode, result.stderr.strip()))
        return
    median, worst, count = figures["latency"]
    print("  latency, CloseClipboard to record: median %s ms, worst %s ms over %s copies"
          % (median, worst, count))
    cpu, idle = figures["idle_cpu"]
    print("  processor time while nothing is copied for %.0f s: %s ms" % (int(idle) / 1000, cpu))
    ten, last, large = figures["memory"]
    print("  private memory after 10 copies of 1 MiB: %.1f MiB; after %s: %.1f MiB (ratio %.2f)"
          % (int(ten) / 1024, large, int(last) / 1024, int(last) / max(1, int(ten))))
    hold = figures.get("hold", ["?", "?"])
    one = figures.get("oneshot_hold", ["?", "?"])
    ratio = ""
    if "hold" in figures and "oneshot_hold" in figures and float(one[0]) > 0:
        ratio = " (ratio %.2f)" % (float(hold[0]) / float(one[0]))
    print("  clipboard held to read 1 MiB: watch median %s ms, worst %s ms; one-shot nuvop"
          " median %s ms, worst %s ms%s" % (hold[0], hold[1], one[0], one[1], ratio))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true", help="fewer copies, 3 s of idling")
    parser.add_argument("--runs", type=int, help="ignored (run_bench.py's)")
    options, _ = parser.parse_known_args()
    build = os.path.abspath(options.build)
    wine = Wine(build)
    wine.start()
    try:
        for label, chain in (("listener (Vista and later)", False), ("viewer chain (XP)", True)):
            print("nuvop.exe /W, %s:" % label, flush=True)
            probe(wine, build, options.quick, chain)
    finally:
        wine.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
