#!/bin/sh
# The software extended type against the x87 hardware, bit for bit, over
# 100 million seeded rounds by default (each: + - * / of one operand pair,
# negation, absolute value, comparisons, conversions to and from integers
# and double, the 32-bit truncation). Prints each operation's checks and
# mismatches; exits non-zero on a mismatch. Runs on x86 only.
#   scripts/extended-compare.sh [ROUNDS [SEED]]
set -e
cd "$(dirname "$0")/.."
ROUNDS=${1:-100000000}
SEED=${2:-1}
cmake -S . -B build >/dev/null
cmake --build build --target extcompare >/dev/null
exec ./build/tools/extcompare --rounds "$ROUNDS" --seed "$SEED"
