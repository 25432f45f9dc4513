#!/usr/bin/env python3
"""selkora's first frame beside the floor program's, in paired, interleaved
rounds of ttybench (floor, selkora, floor, selkora, ...): the median of the
paired ratios for a capture with LF and one with CR LF line ends and one in
Shift-JIS, at 80 x 25 and at 80 x 255.

    bench/first_frame.py [--build build] [--rounds 21] [--ttybench PATH]
                         [--selkora PATH] [--baseline PATH] [--instructions]

The captures hold the rows the floor paints, so that both send the same
text. --baseline measures another build of selkora in the same rounds (a
branch against main). --instructions counts instructions instead (valgrind): cachegrind of
a run that quits as soon as its first frame is complete, for both
programs, and for selkora callgrind's count up to the end of its first
paint."""
import argparse, glob, json, os, pathlib, re, statistics, subprocess, sys, tempfile

HERE = pathlib.Path(__file__).resolve().parent


def default_ttybench():
    """shared/bench/ttybench.py beside the source tree or a directory above it."""
    for d in HERE.parent.parents:
        candidate = d / "shared" / "bench" / "ttybench.py"
        if candidate.exists():
            return str(candidate)
    return "ttybench.py"


def rows(count, subject="subject of message"):
    return [f"{i + 1:4d} 12/19 15:00 PCV{i:05d} {subject} {i}" for i in range(count)]


def first_frame_ms(ttybench, marker, command, height, stdout):
    args = [sys.executable, str(ttybench), "--runs", "1", "--json", "--key", "none",
            "--rows", str(height), "--marker", marker]
    if stdout:
        args += ["--stdout", stdout]
    out = subprocess.run(args + ["--"] + command, check=True, capture_output=True, text=True)
    return json.loads(out.stdout)["runs"][0]["ff_ms"]


def instructions(ttybench, marker, command, height, stdout, tmp, tool):
    """Instructions of one run under valgrind's tool: cachegrind's total, or
    callgrind's up to the end of the first paint."""
    out = os.path.join(tmp, tool + ".%p")
    for f in glob.glob(os.path.join(tmp, tool + ".*")):
        os.remove(f)
    if tool == "cachegrind":
        grind = ["valgrind", "--tool=cachegrind", "--cache-sim=no",
                 "--cachegrind-out-file=" + out]
    else:
        grind = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                 "--dump-after=platform::TerminalDevice::paint*"]
    args = [sys.executable, str(ttybench), "--runs", "1", "--json", "--key", "none",
            "--timeout", "120", "--rows", str(height), "--marker", marker]
    if stdout:
        args += ["--stdout", stdout]
    subprocess.run(args + ["--"] + grind + command, check=True, capture_output=True)
    files = sorted(glob.glob(os.path.join(tmp, tool + ".*")))
    if tool == "callgrind":
        files = [f for f in files if f.endswith(".1")]
    with open(files[0]) as f:
        return int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--ttybench", default=default_ttybench())
    parser.add_argument("--selkora", help="the program to measure (default: the build's)")
    parser.add_argument("--baseline", help="another build of selkora, measured in the same rounds")
    parser.add_argument("--instructions", action="store_true")
    o = parser.parse_args()
    build = pathlib.Path(o.build).resolve()
    selkora = o.selkora or str(build / "selkora")
    floor = str(build / "bench_floor")
    with tempfile.TemporaryDirectory(prefix="selkora-ff-") as tmp:
        captures = {}
        # The floor's rows with both line ends, and Shift-JIS rows (three
        # bytes a character on the wire where the floor's have one).
        for name, end, text in (("LF", "\n", rows(1500)), ("CR LF", "\r\n", rows(1500)),
                                ("SJIS", "\r\n", rows(1500, "増設メモリの相性について"))):
            path = os.path.join(tmp, name.replace(" ", "") + ".log")
            with open(path, "w", encoding="cp932", newline="") as f:
                f.write("".join(r + end for r in text))
            captures[name] = path
        out = os.path.join(tmp, "TMP.DAT")
        if o.instructions:
            print(f"{'capture':8} {'screen':8} {'floor':>10} {'selkora':>10} {'ratio':>6} "
                  f"{'to its first frame':>19}")
            for name, capture in captures.items():
                for height in (25, 255):
                    marker = f"PCV{height - 3:05d}"
                    f = instructions(o.ttybench, marker, [floor], height, None, tmp,
                                     "cachegrind")
                    s = instructions(o.ttybench, marker, [selkora, capture, out], height,
                                     "/dev/null", tmp, "cachegrind")
                    first = instructions(o.ttybench, marker, [selkora, capture, out], height,
                                         "/dev/null", tmp, "callgrind")
                    print(f"{name:8} 80x{height:<5} {f:10,} {s:10,} {s / f:6.2f} {first:19,}")
            return
        # Each round runs the floor and each program once, in an order that
        # turns round by round.
        programs = [("selkora", selkora)] + ([("baseline", o.baseline)] if o.baseline else [])
        print(f"{'capture':8} {'screen':8} {'program':9} {'ms':>6} {'floor ms':>9} {'ratio':>6} "
              f"{'(min':>6} {'max)':>6}")
        for name, capture in captures.items():
            for height in (25, 255):
                # Both fill the terminal: the last list row is line height - 2.
                marker = f"PCV{height - 3:05d}"
                runs = [("floor", [marker, [floor], None])] + [
                    (label, [marker, [path, capture, out], "/dev/null"]) for label, path in programs]
                times = {label: [] for label, _ in runs}
                for i in range(o.rounds):
                    for label, (m, command, stdout) in runs[i % len(runs):] + runs[:i % len(runs)]:
                        times[label].append(first_frame_ms(o.ttybench, m, command, height, stdout))
                floors = times["floor"]
                for label, _ in programs:
                    ratios = [s / f for s, f in zip(times[label], floors)]
                    print(f"{name:8} 80x{height:<5} {label:9} {statistics.median(times[label]):6.2f} "
                          f"{statistics.median(floors):9.2f} {statistics.median(ratios):6.2f} "
                          f"{min(ratios):6.2f} {max(ratios):6.2f}")

main()
