#!/bin/sh
# The software extended type without the compiler's 128-bit integers, as
# 32-bit ARM builds it, on this x86 machine: build the program, the
# arithmetic, conversion and extended-type tests and the comparison tools
# with -DTERVAN_SOFT_EXTENDED=ON -DTERVAN_NO_INT128=ON; run those tests;
# compare that software type with the x87 and the conversions with their
# references; then run the same seeded -e expressions through this build's
# program and the portable one: the outputs must be identical.
# Usage: portable.sh SOURCE_DIR NATIVE_BUILD_DIR [PORTABLE_BUILD_DIR]
# JOBS (default 2) builds in parallel; ROUNDS and EXPRESSIONS say how much
# is compared.
set -u
source_dir=$1
native=$2
portable=${3:-$native/portable}
jobs=${JOBS:-2}
ROUNDS=${ROUNDS:-1000000}
EXPRESSIONS=${EXPRESSIONS:-5000}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

start=$(date +%s)
cmake -S "$source_dir" -B "$portable" -DCMAKE_BUILD_TYPE=Release -DTERVAN_SOFT_EXTENDED=ON -DTERVAN_NO_INT128=ON \
    -DTERVAN_TERMINAL=OFF -DTERVAN_BENCHMARKS=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$portable" --parallel "$jobs" --target tervan arith_test extended_test convert_test extcompare convcompare \
    >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "build"; }
echo "portable build: $(( $(date +%s) - start )) s"

for test in arith_test extended_test convert_test; do
    "$portable/tests/$test" >"$work/$test.log" 2>&1 || { tail -n 40 "$work/$test.log"; fail "$test"; }
    echo "$test: $(grep -c '^\[       OK \]' "$work/$test.log") tests passed"
done
"$portable/tools/extcompare" --rounds "$ROUNDS" >"$work/extcompare.log" || { cat "$work/extcompare.log"; fail "the software type differs from the x87"; }
echo "software type against the x87: $(tail -n 1 "$work/extcompare.log")"
"$portable/tools/convcompare" --values "$ROUNDS" --threads "$jobs" >"$work/convcompare.log" ||
    { cat "$work/convcompare.log"; fail "the conversions differ from their references"; }
echo "conversions against their references: $(tail -n 1 "$work/convcompare.log")"

"$native/tests/crosscheck" expressions 1 "$EXPRESSIONS" >"$work/expressions" || fail "expressions"
"$native/tervan" -e - <"$work/expressions" >"$work/eval.native" 2>&1
echo "status $?" >>"$work/eval.native"
"$portable/tervan" -e - <"$work/expressions" >"$work/eval.portable" 2>&1
echo "status $?" >>"$work/eval.portable"
if ! cmp -s "$work/eval.native" "$work/eval.portable"; then
    echo "first differences (expression: native | portable):" >&2
    paste -d '\t' "$work/expressions" "$work/eval.native" "$work/eval.portable" |
        awk -F '\t' '$2 != $3 { print $1 ": " $2 " | " $3 }' | head -n 20 >&2
    fail "tervan -e outputs differ between the x87 and the portable software type"
fi
echo "tervan -e: $EXPRESSIONS expressions identical"
echo PASS
