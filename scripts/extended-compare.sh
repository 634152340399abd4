#!/bin/sh
# The software extended type against the x87 hardware, bit for bit, over
# 100 million seeded rounds by default (each: + - * / of one operand pair,
# negation, absolute value, comparisons, conversions to and from integers
# and double, the 32-bit truncation, and the operations on positive values
# held in their fields), twice: with the compiler's 128-bit integers (build/)
# and without them, as on 32-bit ARM (build-no-int128/, -DTERVAN_NO_INT128=ON).
# Prints each operation's checks and mismatches; exits non-zero on a
# mismatch. Runs on x86 only.
#   scripts/extended-compare.sh [ROUNDS [SEED]]
set -e
cd "$(dirname "$0")/.."
ROUNDS=${1:-100000000}
SEED=${2:-1}
cmake -S . -B build >/dev/null
cmake --build build --target extcompare >/dev/null
cmake -S . -B build-no-int128 -DCMAKE_BUILD_TYPE=Release -DTERVAN_NO_INT128=ON -DTERVAN_TERMINAL=OFF >/dev/null
cmake --build build-no-int128 --target extcompare >/dev/null
echo "with 128-bit integers:"
status=0
./build/tools/extcompare --rounds "$ROUNDS" --seed "$SEED" || status=1
echo "without 128-bit integers (-DTERVAN_NO_INT128=ON):"
./build-no-int128/tools/extcompare --rounds "$ROUNDS" --seed "$SEED" || status=1
exit "$status"
