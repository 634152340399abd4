#!/bin/sh
# Soak run (not part of the tests): random keys over the whole program on the
# headless backend, 10 million by default, with every invariant checked after
# every key. Prints keys per second and peak memory after the first session
# and at the end; a failure is printed with its seed, its session and the
# keys that cause it, minimised.
#   scripts/soak.sh [KEYS [SEED]]     SEED defaults to the time of day
set -e
cd "$(dirname "$0")/.."
KEYS=${1:-10000000}
SEED=${2:-$(date +%s)}
cmake -S . -B build >/dev/null
cmake --build build --target soak >/dev/null
exec ./build/tools/soak --keys "$KEYS" --seed "$SEED"
