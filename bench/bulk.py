#!/usr/bin/env python3
"""Bulk work through tervan beside bc and Python, in one run.

Figures, each the best of --repeat runs:
  - 1,000,000 integer conversions, decimal to hexadecimal (random integers
    below 2^31), through `tervan -e -`, through bc (obase=16) and through a
    three-line Python loop ('%X' % int(line)); the outputs must agree;
  - 1,000,000 mixed expressions `A OP B = @R` (every operator, fractions,
    bases 2..36, powers and roots below 1,000) through `tervan -e -`;
  - the burst of 10,000 typed keys of bench/throughput.py: keys per second
    and the bytes written.
With a second tervan (BASELINE, e.g. a build of an older commit) every
tervan figure is measured for both in turn and the ratio printed; their
outputs must agree too.
Usage: bench/bulk.py [--repeat N] [--count N] [TERVAN [BASELINE]]"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

import throughput  # bench/throughput.py, beside this script: its key burst

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
PYTHON_LOOP = "import sys\nfor l in sys.stdin:\n    sys.stdout.write('%X\\n' % int(l))\n"


def number(rng, base, integer_digits, fraction_digits):
    """A number of base with up to the given digits in each part."""
    integer = "".join(rng.choice(DIGITS[:base]) for _ in range(rng.randint(1, integer_digits)))
    text = integer.lstrip("0") or "0"
    if fraction_digits:
        text += "." + "".join(rng.choice(DIGITS[:base]) for _ in range(rng.randint(1, fraction_digits)))
    return f"{text}@{base}"


def mixed_expression(rng):
    """A single operation as the one-shot mode reads it: A OP B = @R."""
    op = rng.choice("+-*/^$")
    base_a = rng.randint(2, 36)
    a = number(rng, base_a, 5, rng.choice((0, 3, 11)))
    if op in "^$":
        # Exponents and roots below 1,000, in decimal, whole or with a fraction.
        b = str(rng.randint(1 if op == "$" else 0, 999))
        if rng.random() < 0.25:
            b += "." + "".join(rng.choice(DIGITS[:10]) for _ in range(rng.randint(1, 4)))
    else:
        b = number(rng, rng.randint(2, 36), 5, rng.choice((0, 3, 11)))
    return f"{a} {op} {b} = @{rng.randint(2, 36)}"


def write_inputs(directory, count):
    """The input files, seeded, so that every run reads the same."""
    rng = random.Random(20261225)
    integers = [rng.randrange(2**31) for _ in range(count)]
    paths = {name: os.path.join(directory, name) for name in ("plain", "tervan", "bc", "mixed")}
    with open(paths["plain"], "w") as f:
        f.write("".join(f"{n}\n" for n in integers))
    with open(paths["tervan"], "w") as f:
        f.write("".join(f"{n} = @16\n" for n in integers))
    with open(paths["bc"], "w") as f:
        f.write("obase=16\n" + "".join(f"{n}\n" for n in integers))
    with open(paths["mixed"], "w") as f:
        f.write("".join(mixed_expression(rng) + "\n" for _ in range(count)))
    return paths


def timed(argv, input_path, output_path):
    """Seconds for argv reading input_path, its output in output_path."""
    with open(input_path, "rb") as stdin, open(output_path, "wb") as stdout:
        begin = time.monotonic()
        subprocess.run(argv, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, check=False)
        return time.monotonic() - begin


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeat", type=int, default=1, help="runs of each figure, the best kept")
    parser.add_argument("--count", type=int, default=1000000, help="lines of each bulk input")
    parser.add_argument("tervan", nargs="?", default="build/tervan")
    parser.add_argument("baseline", nargs="?")
    args = parser.parse_args()
    programs = [("tervan", os.path.abspath(args.tervan))]
    if args.baseline:
        programs.append(("baseline", os.path.abspath(args.baseline)))
    load_before = os.getloadavg()

    with tempfile.TemporaryDirectory() as work:
        paths = write_inputs(work, args.count)
        best = {}
        agree = []

        def keep(figure, name, value, higher_is_better=False):
            old = best.setdefault(figure, {}).get(name)
            if old is None or (value > old if higher_is_better else value < old):
                best[figure][name] = value

        for _ in range(args.repeat):
            # Every figure in turn for each program, so that all see the same machine.
            for name, path in programs:
                out = os.path.join(work, f"{name}.ints")
                keep("integer conversions (s)", name, timed([path, "-e", "-"], paths["tervan"], out))
            out_bc = os.path.join(work, "bc.ints")
            keep("integer conversions (s)", "bc", timed(["bc", "-q"], paths["bc"], out_bc))
            out_py = os.path.join(work, "python3.ints")
            keep("integer conversions (s)", "python3", timed([sys.executable, "-c", PYTHON_LOOP], paths["plain"], out_py))
            for name, path in programs:
                out = os.path.join(work, f"{name}.mixed")
                keep("mixed expressions (s)", name, timed([path, "-e", "-"], paths["mixed"], out))
            for name, path in programs:
                keys_per_s, written = throughput.paste([path])
                keep("key burst (keys/s)", name, keys_per_s, higher_is_better=True)
                keep("key burst (bytes written)", name, written)

        first = os.path.join(work, "tervan.ints")
        agree.append(("bc output same as tervan's", same_file(first, os.path.join(work, "bc.ints"))))
        agree.append(("python3 output same as tervan's", same_file(first, os.path.join(work, "python3.ints"))))
        if args.baseline:
            agree.append(("baseline integer output same", same_file(first, os.path.join(work, "baseline.ints"))))
            agree.append(("baseline mixed output same", same_file(os.path.join(work, "tervan.mixed"),
                                                                  os.path.join(work, "baseline.mixed"))))

    load_after = os.getloadavg()
    count = f"{args.count:,}"
    print(f"{count} lines per bulk input, best of {args.repeat}; load average {load_before[0]:.2f} before, "
          f"{load_after[0]:.2f} after ({os.cpu_count()} CPUs)")
    columns = [name for name, _ in programs] + ["bc", "python3"]
    print(f"{'figure':28}" + "".join(f"{c:>12}" for c in columns) + "   ratios to tervan")
    for figure, by_name in best.items():
        cells = "".join(f"{by_name[c]:12.2f}" if c in by_name else f"{'':12}" for c in columns)
        mine = by_name["tervan"]
        ratios = []
        for c in columns[1:]:
            if c in by_name and mine:
                ratio = mine / by_name[c] if "keys/s" in figure else by_name[c] / mine
                ratios.append(f"{c} {ratio:.2f}x")
        print(f"{figure:28}{cells}   {', '.join(ratios)}")
    print("(ratios: how many times faster tervan is; for bytes written, the other's bytes over tervan's)")
    for label, same in agree:
        print(f"{label}: {'yes' if same else 'NO'}")


if __name__ == "__main__":
    main()
