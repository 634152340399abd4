#!/bin/sh
# The digit conversions against their reference versions (the one division
# and truncation per digit they replace), output for output, over 100
# million seeded values by default: every base, fractions on and next to
# digit boundaries, the largest integers, malformed digit strings. Prints
# each conversion's checks and mismatches; exits non-zero on a mismatch.
#   scripts/convert-compare.sh [VALUES [SEED [THREADS]]]
set -e
cd "$(dirname "$0")/.."
VALUES=${1:-100000000}
SEED=${2:-1}
THREADS=${3:-6}
cmake -S . -B build >/dev/null
cmake --build build --target convcompare >/dev/null
exec ./build/tools/convcompare --values "$VALUES" --seed "$SEED" --threads "$THREADS"
