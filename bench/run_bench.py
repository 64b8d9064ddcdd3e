#!/usr/bin/env python3
"""Times nuvo.exe and nuvop.exe against their baselines under Wine.

Usage: run_bench.py BUILD_DIR [--runs N] [--rounds N] [--quick] [--parts nuvo,nuvop]
                    [--cases lf80,crlf80,one,single,sjis,utf8] [--modes whole,/T,/H]
                    [--other-nuvo NUVO_EXE] [--other-nuvop NUVOP_EXE] [--least]
                    [--hold-of NUVOP_EXE]

Generates the inputs in BUILD_DIR/bench-inputs and starts a Wine session of
its own. For every input and mode of nuvo.exe it runs rounds: in each round
nuvo.exe, another build's nuvo.exe (--other-nuvo), the plain copy program
(baseline.exe, the floor), with --least the least a copy can do
(least_copy.exe: told the input's size, it reads straight into the
clipboard's block) and, for UTF-8 text, the copy program that adds the
system decoder's Unicode form (utf8_floor.exe) each take the input once
through a pipe, in an order that turns from round to round, so that all of
them meet the same load of a shared machine. A first run of each, not timed,
reads back what it placed. It prints the median wall time and the peak
resident memory (GNU time) of each program, then per input the same-round
time ratios (median and range), the ratio of the peaks and the median
same-round ratio of processor time (the program's and its Wine loader's,
not the Wine server's), which a shared machine's load shakes less. Without --cases it
then measures tail mode's memory over a long stream and /H on an endless one.
Then it places 100 MiB and 1 GiB of text on the clipboard and has nuvop.exe and
the baseline output program (one WriteFile) write it to a file and to a pipe,
in the same kind of rounds; with --other-nuvop, another build's nuvop.exe
runs in them too, and the ratios of each to the baseline and of the two to
each other are taken round by round.

--rounds is the number of rounds (default 9 with --other-nuvo, else --runs,
default 3). Nothing here passes or fails: the figures are for reading.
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


def ends_line(path):
    with open(path, "rb") as text:
        text.seek(-1, os.SEEK_END)
        return text.read(1) == b"\n"


def make_input(path, size, line, encoding=None):
    """Writes size bytes of line after line to path, unless a file of that
    size is there already. With the line's encoding the text ends at a line
    end, without a character cut in two: the line that does not fit whole is
    as many of its characters as fit, then x's, then its line end."""
    if os.path.exists(path) and os.path.getsize(path) == size and (not encoding or ends_line(path)):
        return path
    chunk = line * max(1, (4 * MIB) // len(line))
    body, tail = size, b""
    if encoding and size % len(line):
        ending = b"\r\n" if line.endswith(b"\r\n") else b"\n"
        rest = size % len(line)
        room = max(0, rest - len(ending))
        part = b""
        for character in line[: -len(ending)].decode(encoding):
            piece = character.encode(encoding)
            if len(part) + len(piece) > room:
                break
            part += piece
        body, tail = size - rest, (part + b"x" * room)[:room] + ending[len(ending) - (rest - room):]
    with open(path + ".tmp", "wb") as out:
        written = 0
        while written < body:
            piece = chunk[: body - written]
            out.write(piece)
            written += len(piece)
        out.write(tail)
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
        """Runs program under Wine with feed's bytes on a pipe; returns (seconds, peak KiB,
        status, processor seconds). The processor time is the program's and its Wine
        loader's, user and system, not the Wine server's: the part of the run that the
        program's own work decides, less shaken by the load of a shared machine."""
        with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
            command = ["/usr/bin/time", "-f", "%e %M %U %S", "-o", report.name, self.run_script,
                       program] + args
            source = subprocess.Popen(feed, stdout=subprocess.PIPE)
            started = time.monotonic()
            status = subprocess.run(command, stdin=source.stdout, env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).returncode
            wall = time.monotonic() - started
            source.stdout.close()
            source.kill()
            source.wait()
            fields = report.read().split()
            return wall, int(fields[-3]), status, float(fields[-2]) + float(fields[-1])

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

    def clipview(self, *args):
        return subprocess.run([self.run_script, os.path.join(self.build, "tests", "wine", "clipview.exe")]
                              + list(args), env=self.env, capture_output=True, text=True).stdout

    def clipboard_size(self):
        """The size of the CF_TEXT block on the clipboard, -1 when there is none."""
        return self.text_digest()[0]

    def text_digest(self):
        """(size, CRC-32) of the CF_TEXT block on the clipboard, (-1, None) when there is none."""
        fields = dict(line.split(None, 1) for line in self.clipview("digest").splitlines() if " " in line)
        if "size" not in fields:
            return -1, None
        return int(fields["size"]), fields.get("crc32")

    def unicode_digest(self):
        """(size, CRC-32) of the CF_UNICODETEXT block, as the clipboard lists it."""
        for line in self.clipview("dump").splitlines():
            fields = line.split()
            if len(fields) >= 6 and fields[1] == "CF_UNICODETEXT" and fields[2] == "size":
                return int(fields[3]), fields[5]
        return -1, None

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
        text = make_input(os.path.join(inputs_dir, "crlf80-%d" % size), size, b"x" * 78 + b"\r\n",
                          "ascii")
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
        text = make_input(os.path.join(inputs_dir, "crlf80-%d" % size), size, b"x" * 78 + b"\r\n",
                          "ascii")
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


# The inputs of nuvo.exe, by short name: what the line is, how it is made,
# and whether the floor is fed other bytes (the text nuvo places, where the
# two differ much, so that both hand over the same bytes).
CASE_NAMES = ["lf80", "crlf80", "one", "single", "sjis", "utf8"]


def nuvo_cases(names, inputs_dir, size, quick):
    """The cases named, in the order of CASE_NAMES, as (short name, label,
    nuvo's input, the floor's input), their inputs generated where missing."""
    def made(name, count, line, encoding=None):
        return make_input(os.path.join(inputs_dir, "%s-%d" % (name, count)), count, line, encoding)

    cases = []
    for name in CASE_NAMES:
        if name not in names:
            continue
        if name == "lf80":
            text = made("lf80", size, b"x" * 79 + b"\n", "ascii")
            cases.append((name, "80-byte lines, LF", text, text))
        elif name == "crlf80":
            text = made("crlf80", size, b"x" * 78 + b"\r\n", "ascii")
            cases.append((name, "80-byte lines, CR LF", text, text))
        elif name == "one":
            cases.append((name, "1-byte lines (floor fed CR LF)", made("one-byte", size, b"x\n"),
                          made("one-byte-crlf", size * 3 // 2, b"x\r\n")))
        elif name == "single":
            text = made("one-line", size, b"abcdefghijklmnopqrstuvwxyz0123456789")
            cases.append((name, "one line" if quick else "one 256 MiB line", text, text))
        elif name == "sjis":
            text = made("sjis", size // 4, shift_jis_line(), "cp932")
            cases.append((name, "Shift_JIS text", text, text))
        elif name == "utf8":
            text = made("utf8", size // 4, utf8_line(), "utf-8")
            cases.append((name, "UTF-8 text (nuvo adds CF_UNICODETEXT)", text, text))
    return cases


def ratio_figures(values):
    return statistics.median(values), min(values), max(values)


def bench_nuvo(wine, build, cases, modes, rounds, other=None, least=False):
    """For every case and mode, rounds of nuvo.exe, the other build's nuvo.exe
    (with other), the plain floor, with least the least copy, and for UTF-8
    text the UTF-8 floor, each
    once per round in an order that turns from round to round. Before the
    rounds each program runs once untimed, which also warms the input's
    pages, and what it placed is read back: CF_TEXT's size and CRC-32 for
    all, CF_UNICODETEXT's for UTF-8 text. Prints the times and peaks, then the
    same-round ratios."""
    nuvo = os.path.join(build, "nuvo.exe")
    floor = os.path.join(build, "bench", "baseline.exe")
    utf8_floor = os.path.join(build, "bench", "utf8_floor.exe")
    least_copy = os.path.join(build, "bench", "least_copy.exe")
    print("nuvo = %s" % nuvo)
    if other:
        print("other = %s" % other)
    print("floor = baseline.exe (CF_TEXT only), u8floor = utf8_floor.exe (CF_TEXT and the system's "
          "CF_UNICODETEXT)")
    print("%d rounds per case and mode, each program once a round, the order turning" % rounds)
    print("cases: " + "; ".join("%s = %s (%.0f MiB)" % (short, label, os.path.getsize(text) / MIB)
                                for short, label, text, _ in cases), flush=True)
    rows = []
    for short, label, nuvo_input, floor_input in cases:
        for mode in modes:
            args = [] if mode == "whole" else [mode]
            programs = [("nuvo", nuvo, args, nuvo_input)]
            if other:
                programs.append(("other", other, args, nuvo_input))
            programs.append(("floor", floor, [], floor_input))
            if least:
                programs.append(("least", least_copy, [str(os.path.getsize(floor_input))],
                                 floor_input))
            if short == "utf8":
                programs.append(("u8floor", utf8_floor, [], floor_input))
            print("running %s %s: %s ..." % (short, mode, ", ".join(n for n, _, _, _ in programs)),
                  flush=True)
            placed = {}
            for name, program, program_args, feed in programs:
                wine.timed(program, program_args, ["cat", feed])
                placed[name] = (wine.text_digest(),
                                wine.unicode_digest() if short == "utf8" else None)
            results = {name: [] for name, _, _, _ in programs}
            for r in range(rounds):
                turn = r % len(programs)
                for name, program, program_args, feed in programs[turn:] + programs[:turn]:
                    results[name].append(wine.timed(program, program_args, ["cat", feed]))
            rows.append((short, mode, [n for n, _, _, _ in programs], results, placed))

    columns = [n for n in ("nuvo", "other", "floor", "least", "u8floor")
               if any(n in names for _, _, names, _, _ in rows)]

    def cell(results, name, figure):
        return figure(results[name]) if name in results else None

    def number(value, width, scale=1.0):
        return ("%*.2f" % (width, value / scale)) if value is not None else "%*s" % (width, "-")

    print()
    print("median seconds and peak MiB (GNU time %M); text: the size of nuvo's CF_TEXT block, and "
          "which programs placed other bytes")
    print("(nuvo ends lines with CR LF, the last line too, and /T and /H keep a part; the floors "
          "place their input as it is)")
    print("%-7s %-5s " % ("case", "mode") + " ".join("%8s" % (n + " s") for n in columns) + " " +
          " ".join("%10s" % (n + " MiB") for n in columns) + " %9s %11s  %s" % ("exits", "text", "differs"))
    for short, mode, names, results, placed in rows:
        times = [cell(results, n, lambda rs: statistics.median(r[0] for r in rs)) for n in columns]
        peaks = [cell(results, n, lambda rs: max(r[1] for r in rs)) for n in columns]
        exits = "/".join(str(results[n][-1][2]) for n in names)
        differs = [n for n in names if placed[n][0] != placed["nuvo"][0]]
        print("%-7s %-5s " % (short, mode) + " ".join(number(t, 8) for t in times) + " " +
              " ".join(number(p, 10, 1024.0) for p in peaks) + " %9s %11d  %s" % (
                  exits, placed["nuvo"][0][0], ", ".join(differs) or "none"))
    for short, mode, names, results, placed in rows:
        if short == "utf8":
            same = ", ".join("%s %s" % (n, "yes" if placed[n][1] == placed["nuvo"][1] else "no")
                             for n in names if n != "nuvo")
            print("utf8 %s: nuvo's CF_UNICODETEXT block %d bytes; the same block from %s" % (
                mode, placed["nuvo"][1][0], same))
    if any(short == "utf8" for short, _, _, _, _ in rows):
        print("(where a program placed CF_TEXT alone, the clipboard's CF_UNICODETEXT is the "
              "system's conversion of it)")

    print()
    print("same-round time ratios (median, min-max over the rounds), the ratio of the peaks, and "
          "the median same-round ratio of processor time (cpu: user and system, the Wine "
          "server's left out)")
    print("%-7s %-5s %-14s %7s %7s %7s %7s %7s" % ("case", "mode", "ratio", "median", "min", "max",
                                                  "peak", "cpu"))
    for short, mode, names, results, placed in rows:
        pairs = []
        if short == "utf8":
            pairs.append(("nuvo", "u8floor"))
        pairs.append(("nuvo", "floor"))
        if other:
            pairs += [("other", "floor"), ("nuvo", "other")]
            if short == "utf8":
                pairs.insert(2, ("other", "u8floor"))
        if least:
            pairs += [("least", "floor"), ("nuvo", "least")]
        for a, b in pairs:
            median, low, high = ratio_figures([x[0] / y[0] for x, y in zip(results[a], results[b])])
            peak = max(r[1] for r in results[a]) / max(r[1] for r in results[b])
            cpu = statistics.median(x[3] / y[3] for x, y in zip(results[a], results[b])
                                    if y[3] > 0)
            print("%-7s %-5s %-14s %7.3f %7.3f %7.3f %7.2f %7.3f" % (
                short, mode, a + "/" + b, median, low, high, peak, cpu))


def bench_tail(wine, build, quick):
    """Tail mode's memory over a stream longer than the address space, and /H
    on an endless one."""
    nuvo = os.path.join(build, "nuvo.exe")
    print()
    print("tail mode, memory against input size (generated stream, no file):")
    for label, count in (("1 MiB", 1 * MIB), ("256 MiB", 256 * MIB) if quick else ("4 GiB", 1 << 32)):
        feed = ["sh", "-c", "yes %s | head -c %d" % ("x" * 79, count)]
        t, peak, status, _ = wine.timed(nuvo, ["/T"], feed)
        print("  /T over %-6s of 80-byte lines: %7.2f s, peak %7.1f MiB, exit %d" % (label, t, peak / 1024, status))
    t, peak, status, _ = wine.timed(nuvo, ["/H"], ["yes"])
    print("  yes | nuvo /H: %.2f s, exit %d, clipboard block %d bytes" % (t, status, wine.clipboard_size()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3,
                        help="rounds when neither --rounds nor --other-nuvo is given")
    parser.add_argument("--rounds", type=int,
                        help="rounds of every case and mode (default 9 with --other-nuvo, else --runs)")
    parser.add_argument("--quick", action="store_true", help="16 MiB inputs instead of 256 MiB")
    parser.add_argument("--modes", default="whole,/T,/H", help="comma-separated: whole, /T, /H")
    parser.add_argument("--cases", help="comma-separated, of " + ",".join(CASE_NAMES) +
                        " (default all, and then the tail-mode runs)")
    parser.add_argument("--parts", default="nuvo,nuvop", help="comma-separated: nuvo, nuvop")
    parser.add_argument("--other-nuvo", metavar="NUVO_EXE",
                        help="another build's nuvo.exe, timed in the same rounds as this one's")
    parser.add_argument("--other-nuvop", metavar="NUVOP_EXE",
                        help="another build's nuvop.exe, timed in the same rounds as this one's")
    parser.add_argument("--least", action="store_true",
                        help="also time least_copy.exe, the least a copy can do, in the rounds")
    parser.add_argument("--hold-of", metavar="NUVOP_EXE",
                        help="only the clipboard's hold time, of this nuvop.exe (another build's)")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    size = (16 if options.quick else 256) * MIB
    inputs_dir = os.path.join(build, "bench-inputs")
    os.makedirs(inputs_dir, exist_ok=True)
    names = options.cases.split(",") if options.cases else CASE_NAMES
    unknown = [n for n in names if n not in CASE_NAMES]
    if unknown:
        parser.error("unknown case %s (known: %s)" % (", ".join(unknown), ",".join(CASE_NAMES)))
    modes = options.modes.split(",")
    if any(m not in ("whole", "/T", "/H") for m in modes):
        parser.error("modes are whole, /T and /H")
    parts = options.parts.split(",")
    other_nuvo = os.path.abspath(options.other_nuvo) if options.other_nuvo else None
    rounds = options.rounds or (9 if other_nuvo else options.runs)

    wine = Wine(build)
    if options.hold_of:
        wine.start()
        try:
            bench_hold(wine, build, inputs_dir, os.path.abspath(options.hold_of), options.quick)
        finally:
            wine.stop()
        return 0

    cases = []
    if "nuvo" in parts:
        print("generating inputs ...", flush=True)
        cases = nuvo_cases(names, inputs_dir, size, options.quick)
    wine.start()
    try:
        if "nuvo" in parts:
            bench_nuvo(wine, build, cases, modes, rounds, other_nuvo, options.least)
            if not options.cases:
                bench_tail(wine, build, options.quick)
        if "nuvop" in parts:
            if "nuvo" in parts:
                print()
                print("== nuvop.exe against one WriteFile, under Wine")
            bench_nuvop(wine, build, inputs_dir, options.rounds or options.runs, options.quick,
                        options.other_nuvop)
    finally:
        wine.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
