#!/bin/sh
# Whether the hot paths' speed is a property of their code or of where the
# linker puts it: builds bench/hotpath_bench and tervan three times
# (Release) with flags that only move code (none; branches kept inside
# 32-byte blocks; functions on 64-byte boundaries), runs the three in turn
# ROUNDS times (the benchmark, and tervan -e - over 200,000 divisions of
# fractions in random bases, whose results render eleven digits each) and
# prints each figure's best for each build and the largest over the smallest.
#   bench/placement.sh [SOURCE_DIR [ROUNDS]]
# SOURCE_DIR defaults to this checkout; one without the benchmark gets this
# checkout's copy, so that an older commit can be measured the same way.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
source_dir=$(cd "${1:-$here}" && pwd)
rounds=${2:-3}
jobs=${JOBS:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ! -f "$source_dir/bench/hotpath_bench.cpp" ]; then
    cp -r "$source_dir" "$work/source"
    cp "$here/bench/hotpath_bench.cpp" "$work/source/bench/"
    source_dir=$work/source
fi
names="plain branches-32B align-64"
build() {
    cmake -S "$source_dir" -B "$work/$1" -DCMAKE_BUILD_TYPE=Release -DTERVAN_TESTS=OFF -DTERVAN_TOOLS=OFF \
        "-DCMAKE_CXX_FLAGS=$2" >/dev/null
    cmake --build "$work/$1" -j "$jobs" --target hotpath_bench tervan >/dev/null 2>&1
}
build plain ""
build branches-32B "-Wa,-mbranches-within-32B-boundaries"
build align-64 "-falign-functions=64"
python3 - "$work/fractions" <<'PY'
import random, sys
rng = random.Random(23)
digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
with open(sys.argv[1], "w") as f:
    for _ in range(200000):
        base = rng.randint(2, 36)
        text = "".join(rng.choice(digits[:base]) for _ in range(rng.randint(1, 11)))
        f.write(f"0.{text}@{base} / 7 = @{rng.randint(2, 36)}\n")
PY
i=0
while [ "$i" -lt "$rounds" ]; do
    for name in $names; do
        "$work/$name/bench/hotpath_bench" >"$work/$name.$i"
        begin=$(date +%s%N)
        "$work/$name/tervan" -e - <"$work/fractions" >/dev/null 2>&1
        end=$(date +%s%N)
        printf '%-34s %10.1f ns\n' "tervan -e -, per division line" "$(((end - begin) / 200000))" >>"$work/$name.$i"
    done
    i=$((i + 1))
done
python3 - "$work" "$rounds" $names <<'PY'
import sys
work, rounds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
best = {}
for name in names:
    for i in range(rounds):
        for line in open(f"{work}/{name}.{i}"):
            figure, value = line[:34].strip(), float(line[34:].split()[0])
            best.setdefault(figure, {})
            best[figure][name] = min(best[figure].get(name, value), value)
print(f"{'ns per call (best of %d runs)' % rounds:34}" + "".join(f"{n:>14}" for n in names) + f"{'max/min':>10}")
for figure, by_name in best.items():
    values = [by_name[n] for n in names]
    print(f"{figure:34}" + "".join(f"{v:14.1f}" for v in values) + f"{max(values) / min(values):9.2f}x")
PY
