#!/bin/sh
# Two commits side by side: builds each (Release, in git worktrees of a
# temporary directory), then runs the benchmarks in turn for the two in one
# invocation, so that both see the same machine: bench/bulk.py (1M integer
# conversions, 1M mixed expressions, the 10,000-key burst) and
# bench/hotpath_bench (the conversions, the refresh, the decoder). Prints
# each figure for both and the ratio. This checkout's benchmarks are used
# for both commits, so an older commit without them is measured the same way.
#   bench/compare.sh OLD NEW [ROUNDS [COUNT]]
set -eu
if [ $# -lt 2 ]; then
    echo "usage: bench/compare.sh OLD NEW [ROUNDS [COUNT]]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${3:-1}
count=${4:-1000000}
jobs=${JOBS:-6}
work=$(mktemp -d)
cleanup() {
    for side in old new; do
        [ -d "$work/$side" ] && git -C "$here" worktree remove --force "$work/$side" >/dev/null 2>&1
    done
    rm -rf "$work"
}
trap cleanup EXIT

for side in old new; do
    if [ "$side" = old ]; then commit=$1; else commit=$2; fi
    sha=$(git -C "$here" rev-parse --short "$commit^{commit}")
    echo "$side: $commit ($sha)"
    git -C "$here" worktree add --detach "$work/$side" "$sha" >/dev/null 2>&1
    cp "$here/bench/hotpath_bench.cpp" "$work/$side/bench/"
    cmake -S "$work/$side" -B "$work/$side-build" -DCMAKE_BUILD_TYPE=Release -DTERVAN_TESTS=OFF -DTERVAN_TOOLS=OFF >/dev/null
    cmake --build "$work/$side-build" -j "$jobs" --target tervan >/dev/null 2>&1
    cmake --build "$work/$side-build" -j "$jobs" --target hotpath_bench >/dev/null 2>&1 ||
        echo "  (hotpath_bench does not build at $sha: its figures are left out)"
done

echo
echo "bench/bulk.py: tervan is NEW, baseline is OLD"
python3 "$here/bench/bulk.py" --repeat "$rounds" --count "$count" "$work/new-build/tervan" "$work/old-build/tervan"

echo
i=0
while [ "$i" -lt "$((rounds * 3))" ]; do
    for side in old new; do
        bench=$work/$side-build/bench/hotpath_bench
        if [ -x "$bench" ]; then "$bench" >"$work/$side.hot.$i"; else : >"$work/$side.hot.$i"; fi
    done
    i=$((i + 1))
done
python3 - "$work" "$((rounds * 3))" <<'PY'
import sys
work, runs = sys.argv[1], int(sys.argv[2])
best = {}
for side in ("old", "new"):
    for i in range(runs):
        for line in open(f"{work}/{side}.hot.{i}"):
            figure, value = line[:34].strip(), float(line[34:].split()[0])
            by_side = best.setdefault(figure, {})
            by_side[side] = min(by_side.get(side, value), value)
print(f"{'bench/hotpath_bench, ns per call':34}{'OLD':>12}{'NEW':>12}{'OLD/NEW':>10}")
for figure, by_side in best.items():
    old, new = by_side.get("old"), by_side.get("new")
    cells = "".join(f"{v:12.1f}" if v is not None else f"{'-':>12}" for v in (old, new))
    ratio = f"{old / new:9.2f}x" if old and new else f"{'-':>10}"
    print(f"{figure:34}{cells}{ratio}")
PY
