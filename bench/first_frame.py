#!/usr/bin/env python3
"""selkora's first frame beside the floor program's, in paired, interleaved
rounds of ttybench (floor, selkora, floor, selkora, ...): the median of the
paired ratios for a capture with LF and one with CR LF line ends, at 80 x 25
and at 80 x 255.

    bench/first_frame.py [--build build] [--rounds 21] [--ttybench PATH]

The captures hold the rows the floor paints, so that both send the same
text."""
import argparse, json, os, pathlib, statistics, subprocess, sys, tempfile

HERE = pathlib.Path(__file__).resolve().parent
DEFAULT_TTYBENCH = HERE.parent.parent.parent / "shared" / "bench" / "ttybench.py"


def rows(count):
    return [f"{i + 1:4d} 12/19 15:00 PCV{i:05d} subject of message {i}" for i in range(count)]


def first_frame_ms(ttybench, marker, command, height, stdout):
    args = [sys.executable, str(ttybench), "--runs", "1", "--json", "--key", "none",
            "--rows", str(height), "--marker", marker]
    if stdout:
        args += ["--stdout", stdout]
    out = subprocess.run(args + ["--"] + command, check=True, capture_output=True, text=True)
    return json.loads(out.stdout)["runs"][0]["ff_ms"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--ttybench", default=str(DEFAULT_TTYBENCH))
    o = parser.parse_args()
    build = pathlib.Path(o.build).resolve()
    with tempfile.TemporaryDirectory(prefix="selkora-ff-") as tmp:
        text = rows(1500)
        captures = {}
        for name, end in (("LF", "\n"), ("CR LF", "\r\n")):
            path = os.path.join(tmp, name.replace(" ", "") + ".log")
            with open(path, "w", newline="") as f:
                f.write("".join(r + end for r in text))
            captures[name] = path
        out = os.path.join(tmp, "TMP.DAT")
        print(f"{'capture':8} {'screen':8} {'floor ms':>9} {'selkora ms':>10} "
              f"{'ratio':>6} {'(min':>6} {'max)':>6}")
        for name, capture in captures.items():
            for height in (25, 255):
                # The floor paints 25 rows whatever the height; selkora's last
                # list row is line height - 2.
                marker = f"message {height - 3}"
                floors, mine, ratios = [], [], []
                for _ in range(o.rounds):
                    f = first_frame_ms(o.ttybench, "message 22", [str(build / "bench_floor")],
                                       height, None)
                    s = first_frame_ms(o.ttybench, marker,
                                       [str(build / "selkora"), capture, out], height, "/dev/null")
                    floors.append(f)
                    mine.append(s)
                    ratios.append(s / f)
                print(f"{name:8} 80x{height:<5} {statistics.median(floors):9.2f} "
                      f"{statistics.median(mine):10.2f} {statistics.median(ratios):6.2f} "
                      f"{min(ratios):6.2f} {max(ratios):6.2f}")


main()
