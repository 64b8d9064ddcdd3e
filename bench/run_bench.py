#!/usr/bin/env python3
"""Times nuvo.exe and nuvop.exe against their baselines under Wine.

Usage: run_bench.py BUILD_DIR [--runs N] [--quick] [--parts nuvo,nuvop]
                    [--other-nuvop NUVOP_EXE] [--hold-of NUVOP_EXE]

Generates the inputs in BUILD_DIR/bench-inputs, starts a Wine session of its
own, then feeds each input through a pipe to nuvo.exe and to the baseline
copy program, alternately, several runs each; then places 100 MiB and 1 GiB
of text on the clipboard and has nuvop.exe and the baseline output program
(one WriteFile) write it to a file and to a pipe. It prints the median wall
time and the peak resident memory (GNU time) of each program and its
baseline, with their ratios. With --other-nuvop, another build's nuvop.exe
runs in the same rounds as this one's and the baseline, and the ratios of
each to the baseline and of the two to each other are taken round by round.
Nothing here passes or fails: the figures are for reading.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIB = 1 << 20


def make_input(path, size, line, transform=None):
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return path
    chunk = line * max(1, (4 * MIB) // len(line))
    with open(path + ".tmp", "wb") as out:
        written = 0
        while written < size:
            piece = chunk[: size - written]
            out.write(piece)
            written += len(piece)
    os.replace(path + ".tmp", path)
    return path


JAPANESE_LINE = "標準入力をクリップボードにコピーします。コマンドプロンプトで動作するツール。"


def shift_jis_line():
    return (JAPANESE_LINE + "\r\n").encode("cp932")


def utf8_line():
    """The same line as UTF-8, as git or Python write it: nuvo places its
    Unicode form beside the bytes, which the baseline does not."""
    return (JAPANESE_LINE + "\r\n").encode("utf-8")


class Wine:
    def __init__(self, build):
        self.build = build
        self.env = dict(os.environ, NUVO_WINEPREFIX=os.path.join(build, "bench-wineprefix"))
        self.run_script = os.path.join(ROOT, "scripts", "wine-run.sh")
        self.session = os.path.join(ROOT, "scripts", "wine-session.sh")

    def start(self):
        subprocess.run([self.session, "start", os.path.join(self.build, "tests", "wine", "keepalive.exe")],
                       env=self.env, check=True)

    def stop(self):
        subprocess.run([self.session, "stop"], env=self.env)

    def timed(self, program, args, feed):
        """Runs program under Wine with feed's bytes on a pipe; returns (seconds, peak KiB, status)."""
        with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
            command = ["/usr/bin/time", "-f", "%e %M", "-o", report.name, self.run_script, program] + args
            source = subprocess.Popen(feed, stdout=subprocess.PIPE)
            started = time.monotonic()
            status = subprocess.run(command, stdin=source.stdout, env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).returncode
            wall = time.monotonic() - started
            source.stdout.close()
            source.kill()
            source.wait()
            fields = report.read().split()
            return wall, int(fields[-1]), status

    def timed_output(self, program, target, path):
        """Runs program under Wine with its standard output on target ("file":
        the file path, "pipe": a pipe that wc -c drains); returns (seconds,
        peak KiB, status, bytes written)."""
        with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
            command = ["/usr/bin/time", "-f", "%e %M", "-o", report.name, self.run_script, program]
            started = time.monotonic()
            if target == "file":
                with open(path, "wb") as out:
                    status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=subprocess.PIPE, env=self.env).returncode
                wall = time.monotonic() - started
                written = os.path.getsize(path)
                os.remove(path)
            else:
                counter = subprocess.Popen(["wc", "-c"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=counter.stdin,
                                        stderr=subprocess.PIPE, env=self.env).returncode
                counter.stdin.close()
                written = int(counter.stdout.read().split()[0])
                counter.wait()
                wall = time.monotonic() - started
            fields = report.read().split()
            return wall, int(fields[-1]), status, written

    def clipboard_size(self):
        out = subprocess.run([self.run_script, os.path.join(self.build, "tests", "wine", "clipview.exe"), "text"],
                             env=self.env, capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("size "):
                return int(line.split()[1])
        return -1


def median_runs(wine, program, args, feed, runs):
    results = [wine.timed(program, args, feed) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results), results[-1][2]


def median_output_runs(wine, program, target, path, runs):
    results = [wine.timed_output(program, target, path) for _ in range(runs)]
    return (statistics.median(r[0] for r in results), max(r[1] for r in results), results[-1][2],
            results[-1][3])


def bench_hold(wine, build, inputs_dir, nuvop, quick):
    """How long nuvop.exe keeps every other program out of the clipboard,
    writing into a pipe that wc -c drains, as clipview.exe busy-span sees it
    from outside (it watches the clipboard's open window without opening it)."""
    nuvo = os.path.join(build, "nuvo.exe")
    clipview = os.path.join(build, "tests", "wine", "clipview.exe")
    sizes = [("1 MiB", MIB), ("16 MiB", 16 * MIB), ("64 MiB", 64 * MIB)] if quick else [
        ("1 MiB", MIB), ("100 MiB", 100 * MIB), ("1 GiB", 1024 * MIB)]
    print()
    print("clipboard held open by %s, its output drained by a pipe:" % nuvop)
    for label, size in sizes:
        text = make_input(os.path.join(inputs_dir, "crlf80-%d" % size), size, b"x" * 78 + b"\r\n")
        wine.timed(nuvo, [], ["head", "-c", str(size), text])
        watcher = subprocess.Popen([wine.run_script, clipview, "busy-span", "120"], env=wine.env,
                                   stdout=subprocess.PIPE, text=True)
        time.sleep(1.0)
        t, _, status, written = wine.timed_output(nuvop, "pipe", None)
        span = watcher.communicate(timeout=300)[0].strip()
        print("  %-8s held %-18s (run %.2f s, exit %d, %d bytes)" % (
            label, span.replace("busy ", "") + " ms", t, status, written))


def same_round_ratio(results, a, b, field=0):
    """The median over the rounds of a's figure over b's in the same round."""
    return statistics.median(x[field] / y[field] for x, y in zip(results[a], results[b]))


def bench_nuvop(wine, build, inputs_dir, runs, quick, other=None):
    """nuvop.exe, and with other another build's nuvop.exe, against one
    WriteFile of the clipboard's text. Every round runs each program once, in
    an order that turns from round to round, so that all of them meet the same
    load of a shared machine; a time ratio is the median of the ratios of the
    same round."""
    nuvo = os.path.join(build, "nuvo.exe")
    programs = [("nuvop", os.path.join(build, "nuvop.exe"))]
    if other:
        programs.append(("other", os.path.abspath(other)))
    programs.append(("base", os.path.join(build, "bench", "output_baseline.exe")))
    output = os.path.join(inputs_dir, "nuvop-output")
    rows = []
    sizes = [("16 MiB", 16 * MIB), ("64 MiB", 64 * MIB)] if quick else [
        ("100 MiB", 100 * MIB), ("1 GiB", 1024 * MIB)]
    for label, size in sizes:
        # CR LF lines already, so that nuvo places the file's bytes as they are.
        text = make_input(os.path.join(inputs_dir, "crlf80-%d" % size), size, b"x" * 78 + b"\r\n")
        print("placing %s ..." % label, flush=True)
        wine.timed(nuvo, [], ["head", "-c", str(size), text])
        placed = wine.clipboard_size()
        for target in ("file", "pipe"):
            print("running %s, %s to a %s ..." % (", ".join(n for n, _ in programs), label, target),
                  flush=True)
            results = {name: [] for name, _ in programs}
            for r in range(runs):
                turn = r % len(programs)
                for name, program in programs[turn:] + programs[:turn]:
                    results[name].append(wine.timed_output(program, target, output))
            rows.append((label, target, placed, results))

    def median_time(results, name):
        return statistics.median(r[0] for r in results[name])

    def peak(results, name):
        return max(r[1] for r in results[name])

    print()
    if not other:
        print("%-8s %-5s %9s %9s %6s %10s %10s %6s %6s %12s %12s" % (
            "placed", "to", "nuvop s", "base s", "time", "nuvop MiB", "base MiB", "mem", "exits",
            "nuvop bytes", "base bytes"))
        for label, target, placed, res in rows:
            print("%-8s %-5s %9.2f %9.2f %6.2f %10.1f %10.1f %6.2f %6s %12d %12d" % (
                label, target, median_time(res, "nuvop"), median_time(res, "base"),
                same_round_ratio(res, "nuvop", "base"), peak(res, "nuvop") / 1024,
                peak(res, "base") / 1024, peak(res, "nuvop") / peak(res, "base"),
                "%d/%d" % (res["nuvop"][-1][2], res["base"][-1][2]), res["nuvop"][-1][3],
                res["base"][-1][3]))
        print("(time: the median of the same rounds' nuvop/base; mem: the peaks' ratio)")
        return
    print("nuvop = %s, other = %s, base = output_baseline.exe" % (
        programs[0][1], programs[1][1]))
    print("%-8s %-5s %8s %8s %8s %7s %7s %7s %9s %9s %9s %7s %11s %11s %11s" % (
        "placed", "to", "nuvop s", "other s", "base s", "n/base", "o/base", "n/o",
        "nuvop MiB", "other MiB", "base MiB", "exits", "nuvop bytes", "other bytes",
        "base bytes"))
    for label, target, placed, res in rows:
        print("%-8s %-5s %8.2f %8.2f %8.2f %7.2f %7.2f %7.2f %9.1f %9.1f %9.1f %7s %11d %11d %11d" % (
            label, target, median_time(res, "nuvop"), median_time(res, "other"),
            median_time(res, "base"), same_round_ratio(res, "nuvop", "base"),
            same_round_ratio(res, "other", "base"), same_round_ratio(res, "nuvop", "other"),
            peak(res, "nuvop") / 1024, peak(res, "other") / 1024, peak(res, "base") / 1024,
            "%d/%d/%d" % (res["nuvop"][-1][2], res["other"][-1][2], res["base"][-1][2]),
            res["nuvop"][-1][3], res["other"][-1][3], res["base"][-1][3]))
    print("(n/base, o/base, n/o: medians of the same rounds' time ratios; MiB: the peaks)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="16 MiB inputs instead of 256 MiB")
    parser.add_argument("--modes", default="whole,/T,/H", help="comma-separated: whole, /T, /H")
    parser.add_argument("--parts", default="nuvo,nuvop", help="comma-separated: nuvo, nuvop")
    parser.add_argument("--other-nuvop", metavar="NUVOP_EXE",
                        help="another build's nuvop.exe, timed in the same rounds as this one's")
    parser.add_argument("--hold-of", metavar="NUVOP_EXE",
                        help="only the clipboard's hold time, of this nuvop.exe (another build's)")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    nuvo = os.path.join(build, "nuvo.exe")
    baseline = os.path.join(build, "bench", "baseline.exe")
    size = (16 if options.quick else 256) * MIB
    inputs_dir = os.path.join(build, "bench-inputs")
    os.makedirs(inputs_dir, exist_ok=True)

    def path(name):
        return os.path.join(inputs_dir, name)

    if options.hold_of:
        wine = Wine(build)
        wine.start()
        try:
            bench_hold(wine, build, inputs_dir, os.path.abspath(options.hold_of), options.quick)
        finally:
            wine.stop()
        return 0

    parts = options.parts.split(",")
    if "nuvop" in parts and "nuvo" not in parts:
        wine = Wine(build)
        wine.start()
        try:
            bench_nuvop(wine, build, inputs_dir, options.runs, options.quick, options.other_nuvop)
        finally:
            wine.stop()
        return 0

    print("generating inputs ...", flush=True)
    lf80 = make_input(path("lf80"), size, b"x" * 79 + b"\n")
    crlf80 = make_input(path("crlf80"), size, b"x" * 78 + b"\r\n")
    one = make_input(path("one-byte"), size, b"x\n")
    one_crlf = make_input(path("one-byte-crlf"), size * 3 // 2, b"x\r\n")
    single = make_input(path("one-line"), size, b"abcdefghijklmnopqrstuvwxyz0123456789")
    sjis = make_input(path("sjis"), size // 4, shift_jis_line())
    utf8 = make_input(path("utf8"), size // 4, utf8_line())

    # (name, nuvo's input, the baseline's input): the baseline is fed the text
    # nuvo places where the two differ much, so both hand over the same bytes.
    cases = [
        ("80-byte lines, LF", lf80, lf80),
        ("80-byte lines, CR LF", crlf80, crlf80),
        ("1-byte lines (baseline fed CR LF)", one, one_crlf),
        ("one 256 MiB line" if not options.quick else "one line", single, single),
        ("Shift_JIS text", sjis, sjis),
        ("UTF-8 text (nuvo adds CF_UNICODETEXT)", utf8, utf8),
    ]

    wine = Wine(build)
    wine.start()
    try:
        rows = []
        for name, nuvo_input, baseline_input in cases:
            for mode in [[] if m == "whole" else [m] for m in options.modes.split(",")]:
                print("running %s %s ..." % (name, " ".join(mode) or "whole"), flush=True)
                n_time, n_peak, n_status = median_runs(wine, nuvo, mode, ["cat", nuvo_input], options.runs)
                placed = wine.clipboard_size()
                b_time, b_peak, b_status = median_runs(wine, baseline, [], ["cat", baseline_input], options.runs)
                rows.append((name, " ".join(mode) or "whole", n_time, b_time, n_peak, b_peak,
                             "%d/%d" % (n_status, b_status), placed))

        print()
        print("%-36s %-5s %9s %9s %6s %9s %9s %6s %6s %12s" % (
            "input", "mode", "nuvo s", "base s", "time", "nuvo MiB", "base MiB", "mem", "exits", "nuvo placed"))
        for name, mode, nt, bt, npk, bpk, status, placed in rows:
            print("%-36s %-5s %9.2f %9.2f %6.2f %9.1f %9.1f %6.2f %6s %12d" % (
                name, mode, nt, bt, nt / bt, npk / 1024, bpk / 1024, npk / bpk, status, placed))

        print()
        print("tail mode, memory against input size (generated stream, no file):")
        for label, count in (("1 MiB", 1 * MIB), ("4 GiB", (1 << 32) if not options.quick else 256 * MIB)):
            feed = ["sh", "-c", "yes %s | head -c %d" % ("x" * 79, count)]
            t, peak, status = wine.timed(nuvo, ["/T"], feed)
            print("  /T over %-6s of 80-byte lines: %7.2f s, peak %7.1f MiB, exit %d" % (label, t, peak / 1024, status))

        started = time.monotonic()
        t, peak, status = wine.timed(nuvo, ["/H"], ["yes"])
        print("  yes | nuvo /H: %.2f s, exit %d, clipboard block %d bytes" % (t, status, wine.clipboard_size()))

        if "nuvop" in parts:
            print()
            print("== nuvop.exe against one WriteFile, under Wine")
            bench_nuvop(wine, build, inputs_dir, options.runs, options.quick, options.other_nuvop)
    finally:
        wine.stop()


if __name__ == "__main__":
    sys.exit(main())
