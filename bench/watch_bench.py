#!/usr/bin/env python3
"""The costs of nuvop.exe /W under Wine, as figures to read.

Usage: watch_bench.py BUILD_DIR [--other OTHER_BUILD_DIR] [--quick] [--rounds N]
                      [--parts listener,chain,big] [--big-mib N]

Starts a Wine session of its own and runs bench/watch_probe.exe, which times
from inside Wine: the latency from a writer's CloseClipboard to the record's
arrival (median and worst over a few hundred copies), the processor time the
watch takes while nothing is copied for 10 s (as the host counts it, from
/proc: Wine's own reading is not to be trusted), its private memory after ten
and after a thousand copies of 1 MiB, and how long it keeps the clipboard
open to read a copy of 1 MiB beside one-shot nuvop.exe reading the same.
Then the same through the viewer chain (the XP path). Then one record of
700 MiB: nuvo.exe places a text made as it is streamed into its standard
input, and the probe reads the watch's record and throws it away, sampling
the watch's private memory (PagefileUsage) meanwhile: Wine keeps no peak of
its own, and PrivateUsage reads 0 there. A watch that cannot hold such a
text ends with the report of exhausted memory, which is the figure then.

With --other, every figure is measured for both builds, in alternating
runs, and printed side by side with the ratio new/old: BUILD_DIR is "new",
OTHER_BUILD_DIR "old". The probe, nuvo.exe that places the texts, and the
Wine session are BUILD_DIR's for both. With --rounds N each build runs N
times, in alternating order; a figure is the median of its runs, a ratio
the median of the ratios of the same round.

The viewer chain is forced by the test build <build>/tests/wine/chain/nuvop.exe
where a build has one, else by the environment variable that older builds
read. Nothing here passes or fails.
"""
import argparse
import os
import statistics
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_bench import Wine  # noqa: E402

CHAIN = "NUVOP_TEST_ONLY_VIEWER_CHAIN_7Q4K"
OUT_OF_MEMORY = "failed: out of memory report"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def quoted(path):
    return '"%s"' % windows_path(path)


def chain_program(build):
    """The nuvop.exe that watches through the viewer chain, and whether the
    variable must force it there."""
    forced = os.path.join(build, "tests", "wine", "chain", "nuvop.exe")
    if os.path.exists(forced):
        return forced, False
    return os.path.join(build, "nuvop.exe"), True


def host_processes(prefix, command_start):
    """The host's ids of the Wine processes of prefix whose command line
    starts with command_start: Wine shows a program's Windows command line as
    the process's own, and the prefix tells ours from other sessions'."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if command.startswith(command_start) and ("WINEPREFIX=" + prefix).encode() in environment:
            found.append(entry)
    return found


def host_cpu_ms(pids):
    """The processor time the host counts for pids' threads, in ms: the
    scheduler's nanoseconds on the processor, as a watch that wakes for a few
    microseconds now and then stays under the 10 ms ticks of /proc/PID/stat."""
    total = 0
    for pid in pids:
        try:
            threads = os.listdir("/proc/%s/task" % pid)
        except OSError:
            continue
        for thread in threads:
            try:
                with open("/proc/%s/task/%s/schedstat" % (pid, thread)) as f:
                    total += int(f.read().split()[0])
            except (OSError, IndexError, ValueError):
                continue
    return total / 1e6


def run_probe(wine, probe_exe, args, force_chain, watch_command=None):
    """Runs the probe; its status, its figures and its standard error. With
    watch_command (the watch's command line as Windows shows it), the figure
    host_idle_cpu is added too: the processor time the host counts for the
    watch between the probe's latency and idle lines. Wine's own reading of
    another process's times is not to be trusted (a child that spun a second
    in user mode read 0 there)."""
    env = dict(wine.env)
    env.pop(CHAIN, None)
    if force_chain:
        env[CHAIN] = "1"
    probe = subprocess.Popen([wine.run_script, probe_exe] + args, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    errors = []
    reader = threading.Thread(target=lambda: errors.append(probe.stderr.read()))
    reader.start()
    figures = {}
    watch, idle_start = [], None
    for raw in probe.stdout:
        fields = raw.decode("ascii", "replace").split()
        if not fields:
            continue
        figures[fields[0]] = fields[1:]
        if watch_command and fields[0] == "latency":
            watch = host_processes(wine.env["NUVO_WINEPREFIX"], watch_command)
            idle_start = host_cpu_ms(watch)
        elif fields[0] == "idle_cpu" and watch and idle_start is not None:
            figures["host_idle_cpu"] = [str(host_cpu_ms(watch) - idle_start), str(len(watch))]
    status = probe.wait(timeout=1800)
    reader.join()
    return status, figures, errors[0].decode("cp932", "replace").strip()


def watch_figures(wine, probe_exe, build, quick, chain):
    """One probe run of the figures of a watch that copies come to; a dict of
    row name to a number or a text (a failure)."""
    watch, force = chain_program(build) if chain else (os.path.join(build, "nuvop.exe"), False)
    large = 100 if quick else 1000
    idle_ms = 3000 if quick else 10000
    status, figures, errors = run_probe(wine, probe_exe, [
        "--cmdline-hex=" + (quoted(watch) + " /W").encode().hex(),
        "--oneshot-hex=" + quoted(os.path.join(build, "nuvop.exe")).encode().hex(),
        "--copies=%d" % (100 if quick else 300),
        "--large=%d" % large,
        "--idle-ms=%d" % idle_ms], force, windows_path(watch) + " /W")
    rows = {}
    if status != 0 or "latency" not in figures:
        failure = "probe failed (%d)" % status
        print("  %s: %s" % (failure, errors), flush=True)
        return {"latency median, ms": failure}
    if errors:
        print("  written to standard error: %s" % errors, flush=True)
    if "ended" in figures:
        phase, code = figures["ended"]
        print("  the watch ended during the %s phase, status %s (0x%08X): the figures after it"
              " are of no watch" % (phase, code, int(code)), flush=True)
        rows["watch ended in phase"] = phase
    median, worst, count = figures["latency"]
    rows["latency median, ms"] = float(median)
    rows["latency worst, ms"] = float(worst)
    rows["copies recorded"] = int(count)
    if "host_idle_cpu" in figures:
        rows["processor ms while idle %d s (host)" % (idle_ms // 1000)] = float(
            figures["host_idle_cpu"][0])
    if "idle_cpu" in figures:
        rows["processor ms while idle, as Wine reports it"] = float(figures["idle_cpu"][0])
    if "memory" in figures:
        ten, last, _ = figures["memory"]
        rows["private MiB after 10 copies of 1 MiB"] = int(ten) / 1024
        rows["private MiB after %d copies" % large] = int(last) / 1024
        rows["growth, after %d / after 10" % large] = int(last) / max(1, int(ten))
    if "hold" in figures:
        rows["clipboard held for 1 MiB, watch median ms"] = float(figures["hold"][0])
        rows["clipboard held for 1 MiB, watch worst ms"] = float(figures["hold"][1])
    if "oneshot_hold" in figures:
        rows["clipboard held for 1 MiB, one-shot median ms"] = float(figures["oneshot_hold"][0])
        rows["clipboard held for 1 MiB, one-shot worst ms"] = float(figures["oneshot_hold"][1])
        if "hold" in figures and float(figures["oneshot_hold"][0]) > 0:
            rows["held, watch / one-shot (medians)"] = (
                float(figures["hold"][0]) / float(figures["oneshot_hold"][0]))
    return rows


def big_figures(wine, probe_exe, placer, build, mib):
    """One record of mib MiB through the listener watch."""
    status, figures, errors = run_probe(wine, probe_exe, [
        "--cmdline-hex=" + (quoted(os.path.join(build, "nuvop.exe")) + " /W").encode().hex(),
        "--place-hex=" + quoted(placer).encode().hex(),
        "--big-mib=%d" % mib], False)
    record = "record of %d MiB" % mib
    if status != 0 or "big_record" not in figures:
        failure = "probe failed (%d)" % status
        print("  %s: %s" % (failure, errors), flush=True)
        return {record: failure}
    rows = {}
    place_status, place_ms = figures["big_place"]
    got, expected, record_ms = (int(v) for v in figures["big_record"][:3])
    peak, highest, private, working_set, before = (int(v) for v in figures["big_memory"])
    end = figures.get("big_end", ["?"])
    out_of_memory = end[0] == "exited" and end[2:] == ["1"]
    rows["nuvo.exe placing it, s"] = int(place_ms) / 1000
    rows["nuvo.exe's exit status"] = int(place_status)
    if got == expected:
        rows[record] = "whole, %d bytes" % got
    elif out_of_memory:
        rows[record] = OUT_OF_MEMORY
    else:
        rows[record] = "%d of %d bytes, watch %s" % (got, expected, " ".join(end))
        if errors:
            print("  the watch's report: %s" % errors, flush=True)
    peak_mib = max(peak, highest, private) / 1024
    rows["peak private memory, MiB"] = peak_mib if got == expected else (
        OUT_OF_MEMORY if out_of_memory else "no whole record")
    if got != expected:
        rows["private memory reached before the end, MiB"] = peak_mib
    rows["peak working set, MiB"] = working_set / 1024
    rows["private memory before the text, MiB"] = before / 1024
    if got == expected:
        rows["record's last byte after placing, s"] = record_ms / 1000
    return rows


def number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def show(value):
    if not number(value):
        return str(value)
    if isinstance(value, int):
        return str(value)
    return "%.3f" % value if abs(value) < 10 else "%.1f" % value


def summary(runs):
    """A figure over its runs: the median when every run gave a number,
    else the first failure."""
    if runs and all(number(v) for v in runs):
        return statistics.median(runs)
    failures = [v for v in runs if not number(v)]
    text = failures[0] if failures else "-"
    if len(runs) > 1 and failures:
        text += " (%d of %d runs)" % (len(failures), len(runs))
    return text


def print_table(title, names, columns, ratios):
    """columns: one list per build of {row: [values over rounds]}."""
    print(title)
    width = max([len(n) for n in names] + [10])
    cells = [[show(summary(column.get(name, []))) for column in columns] for name in names]
    value_width = max([len(c) for row in cells for c in row] + [10])
    header = ["new", "old"] if len(columns) == 2 else ["value"]
    line = "  %-*s" % (width, "") + "".join(" %*s" % (value_width, h) for h in header)
    print(line + ("  %8s" % "new/old" if ratios is not None else ""))
    for name, row in zip(names, cells):
        text = "  %-*s" % (width, name) + "".join(" %*s" % (value_width, c) for c in row)
        if ratios is not None:
            same_round = ratios.get(name, [])
            text += "  %8s" % ("%.2f" % statistics.median(same_round) if same_round else "")
        print(text)
    print(flush=True)


def measure(label, run, builds, rounds):
    """Runs run(build) for every build in every round, alternating the order
    from round to round; prints the table."""
    columns = [dict() for _ in builds]
    names = []
    ratios = {} if len(builds) == 2 else None
    for r in range(rounds):
        order = list(range(len(builds)))
        if r % 2 == 1:
            order.reverse()
        results = [None] * len(builds)
        for i in order:
            print("  running %s, %s build%s ..." % (
                label, ("new", "old")[i] if len(builds) == 2 else "the",
                ", round %d of %d" % (r + 1, rounds) if rounds > 1 else ""), flush=True)
            results[i] = run(builds[i])
            for name, value in results[i].items():
                if name not in names:
                    names.append(name)
                columns[i].setdefault(name, []).append(value)
        if ratios is not None:
            for name in names:
                new, old = results[0].get(name), results[1].get(name)
                if number(new) and number(old) and old != 0:
                    ratios.setdefault(name, []).append(new / old)
    print_table(label + ":", names, columns, ratios)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--other", metavar="BUILD_DIR",
                        help="another build's tree (the old one), measured in the same run")
    parser.add_argument("--quick", action="store_true",
                        help="fewer copies, 3 s of idling, a record of 100 MiB")
    parser.add_argument("--rounds", type=int, default=1, help="runs of every figure per build")
    parser.add_argument("--parts", default="listener,chain,big",
                        help="comma-separated: listener, chain, big")
    parser.add_argument("--big-mib", type=int, help="the large record's size (default 700, quick 100)")
    parser.add_argument("--runs", type=int, help="ignored (run_bench.py's)")
    options, _ = parser.parse_known_args()
    build = os.path.abspath(options.build)
    builds = [build] + ([os.path.abspath(options.other)] if options.other else [])
    probe_exe = os.path.join(build, "bench", "watch_probe.exe")
    placer = os.path.join(build, "nuvo.exe")
    big_mib = options.big_mib or (100 if options.quick else 700)
    parts = options.parts.split(",")
    if len(builds) == 2:
        print("new: %s\nold: %s" % tuple(builds))
    for b in builds:
        program, force = chain_program(b)
        print("viewer chain of %s: %s" % (b, "forced by the environment variable, nuvop.exe"
                                          if force else os.path.relpath(program, b)))
    print(flush=True)
    wine = Wine(build)
    wine.start()
    try:
        if "listener" in parts:
            measure("nuvop.exe /W, listener (Vista and later)",
                    lambda b: watch_figures(wine, probe_exe, b, options.quick, False),
                    builds, options.rounds)
        if "chain" in parts:
            measure("nuvop.exe /W, viewer chain (XP)",
                    lambda b: watch_figures(wine, probe_exe, b, options.quick, True),
                    builds, options.rounds)
        if "big" in parts:
            measure("nuvop.exe /W, one record of %d MiB to a pipe (listener)" % big_mib,
                    lambda b: big_figures(wine, probe_exe, placer, b, big_mib),
                    builds, options.rounds)
    finally:
        wine.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
