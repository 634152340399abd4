#!/bin/sh
# How often the program's real power differs from the C library's powl, in
# the last bit and in the eleven fraction digits shown, over a million
# seeded random cases by default, with the time per call of each (x86).
#   scripts/power-compare.sh [CASES]
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build --target powcompare >/dev/null
exec ./build/tools/powcompare --cases "${1:-1000000}"
