#!/usr/bin/env python3
"""Tervan's figures beside the floors this machine allows, in one run.

Each part measures one figure of tervan and what it is held against,
every figure the best of --repeat runs:
  - start-up: from the start of the process to the last byte of its first
    screen in an 80x25 pseudo-terminal (the median of bench/throughput.py's
    alternating starts), against a bare curses program built here
    (initscr, one character, refresh, then it waits for a key before
    endwin, as tervan waits on its first screen), in C and in C++ with the
    shared C++ run-time libraries tervan loads; and the on-CPU time of
    each up to that screen;
  - the key burst: 100,000 digit and Backspace keys written to the
    terminal as fast as it takes them, pasted as typed (no bracketed paste
    markers, so each is a key), and tervan's on-CPU nanoseconds per key;
  - fractions: 300,000 decimal fractions (1 to 11 digits) shown in bases
    16, 3 and 36 through `tervan -e -`, against a short exact Python
    script (integer arithmetic, 11 digits truncated); the lines where the
    two differ are counted (tervan's conversion leans up by design);
  - the software type: the longest repeated multiplications of the power,
    each through TERVAN and through SOFT (a build with
    -DTERVAN_SOFT_EXTENDED=ON), when SOFT is given; their outputs must agree.
Run it pinned, e.g. `taskset -c 2 bench/floor.py build/tervan --soft build-soft/tervan`.
Needs a C compiler and the curses development files for the bare program.
Usage: bench/floor.py [--repeat N] [--fractions N] [--burst N] [--soft SOFT] [TERVAN]"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

import throughput  # bench/throughput.py, beside this script: its pseudo-terminal and start-up

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
FRACTION_BASES = (16, 3, 36)

# The exact conversion: each line's fraction as numerator over 10^k, 11
# digits in each base by integer multiplication, truncated, trailing zeros
# dropped, written as `tervan -e` writes them.
EXACT_FRACTIONS = """import sys
D = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
def show(n, d, b):
    out = []
    for _ in range(11):
        n *= b
        out.append(D[n // d])
        n %= d
    s = "".join(out).rstrip("0")
    return "0." + s if s else "0"
for line in sys.stdin:
    f = line.split()[0][2:]
    n, d = int(f), 10 ** len(f)
    sys.stdout.write(" ".join(show(n, d, b) for b in (BASES)) + "\\n")
""".replace("BASES", ", ".join(str(b) for b in FRACTION_BASES))

# The powers whose repeated multiplications run longest, one per kind of
# run: an accumulator without and with units in the cross term, and pure
# fractions.
SOFT_POWERS = ("1.00000001 ^ 134217727", "1.00000001 ^ 2147483647", "0.99999999 ^ 134217727")


# The floor of start-up: curses set up, one character shown, nothing more.
BARE_CURSES = """#include <curses.h>
int main(void) {
    initscr();
    addch('x');
    refresh();
    getch();
    endwin();
    return 0;
}
"""

BURST_GOAL_NS = 700


def on_cpu_ns(pid):
    """Nanoseconds the process has run on a CPU so far (user and system)."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def timed(argv, input_path, output_path):
    """Seconds for argv reading input_path (None: nothing), its output in output_path."""
    stdin = open(input_path, "rb") if input_path else subprocess.DEVNULL
    with open(output_path, "wb") as stdout:
        begin = time.monotonic()
        subprocess.run(argv, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, check=False)
        seconds = time.monotonic() - begin
    if input_path:
        stdin.close()
    return seconds


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Figures:
    """The rows to print: a figure, tervan's value, the floor's, their ratio, the goal."""

    def __init__(self):
        self.rows = []
        self.notes = []

    def add(self, figure, mine, floor_name, floor, ratio, goal):
        self.rows.append((figure, mine, floor_name, floor, ratio, goal))

    def note(self, text):
        self.notes.append(text)

    def print(self):
        print(f"{'figure':34}{'tervan':>12}  {'floor':24}{'value':>10}{'ratio':>10}   goal")
        for figure, mine, floor_name, floor, ratio, goal in self.rows:
            print(f"{figure:34}{mine:12.4f}  {floor_name:24}{floor:10.4f}{ratio:9.2f}x   {goal}")
        for text in self.notes:
            print(text)


def build_bare_curses(work):
    """The bare curses program compiled into work twice: in C, and in C++
    with the C++ run-time libraries that tervan loads (libstdc++, libm,
    libgcc_s), to show what loading them costs. Their paths."""
    source = os.path.join(work, "bare.c")
    with open(source, "w") as f:
        f.write(BARE_CURSES)
    plain, cxx = os.path.join(work, "bare-curses"), os.path.join(work, "bare-curses-c++")
    subprocess.run([os.environ.get("CC", "cc"), "-O2", "-o", plain, source, "-lncursesw"], check=True)
    subprocess.run([os.environ.get("CXX", "c++"), "-O2", "-x", "c++", "-o", cxx, source, "-lncursesw",
                    "-Wl,--no-as-needed", "-lstdc++", "-lm", "-lgcc_s"], check=True)
    return plain, cxx


def start_up_cpu_ms(argv):
    """On-CPU milliseconds of one start up to the end of its first screen."""
    program = throughput.Program(argv)
    program.drain(0.3)
    ns = on_cpu_ns(program.pid)
    program.stop()
    return ns / 1e6


def start_up_part(args, work, figures):
    """Start-up of tervan and of the bare curses programs, the starts taking turns."""
    programs = [[args.tervan]] + [[path] for path in build_bare_curses(work)]
    wall = cpu = None
    for _ in range(args.repeat):
        medians = throughput.start_up(programs)
        wall = medians if wall is None else [min(a, b) for a, b in zip(wall, medians)]
        times = [sorted(start_up_cpu_ms(argv) for _ in range(5))[2] for argv in programs]
        cpu = times if cpu is None else [min(a, b) for a, b in zip(cpu, times)]
    mine, bare, bare_cxx = (seconds * 1000 for seconds in wall)
    figures.add("start-up to first screen (ms)", mine, "bare curses", bare, mine / bare, "at most 1.2x")
    figures.add("start-up to first screen (ms)", mine, "bare curses, C++ libs", bare_cxx, mine / bare_cxx, "")
    figures.add("start-up on-CPU (ms)", cpu[0], "bare curses", cpu[1], cpu[0] / cpu[1], "")
    figures.add("start-up on-CPU (ms)", cpu[0], "bare curses, C++ libs", cpu[2], cpu[0] / cpu[2], "")


def burst_part(args, work, figures):
    """On-CPU time per key of the burst, from the first screen to the last."""
    keys = (b"5" + throughput.BACKSPACE) * (args.burst // 2)
    best = None
    for _ in range(args.repeat):
        program = throughput.Program([args.tervan])
        program.drain(0.3)
        before = on_cpu_ns(program.pid)
        program.write_all(keys)
        program.drain(0.5)
        per_key = (on_cpu_ns(program.pid) - before) / len(keys)
        program.stop()
        best = per_key if best is None else min(best, per_key)
    figures.add(f"{len(keys):,}-key burst, on-CPU/key (ns)", best, "goal", BURST_GOAL_NS, best / BURST_GOAL_NS,
                f"at most {BURST_GOAL_NS} ns")


def fraction_part(args, work, figures):
    """The fraction bulk through tervan and through the exact Python script."""
    rng = random.Random(20270103)
    lines = []
    for _ in range(args.fractions):
        digits = "".join(rng.choice(DIGITS[:10]) for _ in range(rng.randint(1, 11)))
        lines.append(f"0.{digits} = " + " ".join(f"@{b}" for b in FRACTION_BASES) + "\n")
    source = os.path.join(work, "fractions")
    with open(source, "w") as f:
        f.write("".join(lines))
    mine_out, exact_out = os.path.join(work, "fractions.tervan"), os.path.join(work, "fractions.python3")
    mine = exact = None
    for _ in range(args.repeat):
        t = timed([args.tervan, "-e", "-"], source, mine_out)
        mine = t if mine is None else min(mine, t)
        t = timed([sys.executable, "-c", EXACT_FRACTIONS], source, exact_out)
        exact = t if exact is None else min(exact, t)
    ours, theirs = read(mine_out).splitlines(), read(exact_out).splitlines()
    differing = sum(1 for a, b in zip(ours, theirs) if a != b) + abs(len(ours) - len(theirs))
    figures.add(f"{args.fractions:,} fractions (s)", mine, "exact python3", exact, exact / mine, "at least 30x")
    figures.note(f"fractions: {differing:,} of {len(theirs):,} lines differ from the exact truncation")


def soft_type_part(args, work, figures):
    """The longest powers through the x87 build and the software-type build."""
    if not args.soft:
        figures.note("software type: left out (no --soft build given)")
        return
    for expression in SOFT_POWERS:
        best = {}
        for _ in range(args.repeat):
            for name, path in (("x87", args.tervan), ("soft", args.soft)):
                out = os.path.join(work, f"power.{name}")
                t = timed([path, "-e", expression], None, out)
                best[name] = min(best.get(name, t), t)
        same = read(os.path.join(work, "power.x87")) == read(os.path.join(work, "power.soft"))
        figures.add(f"soft {expression} (s)", best["soft"], "x87", best["x87"], best["soft"] / best["x87"],
                    "at most 2.5x")
        if not same:
            figures.note(f"software type: {expression} gives another result than the x87: NO")


PARTS = (start_up_part, burst_part, fraction_part, soft_type_part)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeat", type=int, default=3, help="runs of each figure, the best kept")
    parser.add_argument("--fractions", type=int, default=300000, help="lines of the fraction bulk")
    parser.add_argument("--burst", type=int, default=100000, help="keys of the burst")
    parser.add_argument("--soft", help="a tervan built with -DTERVAN_SOFT_EXTENDED=ON")
    parser.add_argument("tervan", nargs="?", default="build/tervan")
    args = parser.parse_args()
    args.tervan = os.path.abspath(args.tervan)
    if args.soft:
        args.soft = os.path.abspath(args.soft)
    load_before = os.getloadavg()
    figures = Figures()
    with tempfile.TemporaryDirectory() as work:
        for part in PARTS:
            part(args, work, figures)
    load_after = os.getloadavg()
    affinity = sorted(os.sched_getaffinity(0))
    print(f"best of {args.repeat}; load average {load_before[0]:.2f} before, {load_after[0]:.2f} after; "
          f"CPUs {affinity if len(affinity) < os.cpu_count() else 'all (not pinned)'}")
    figures.print()


if __name__ == "__main__":
    main()
