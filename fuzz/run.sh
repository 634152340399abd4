#!/bin/sh
# Build the libFuzzer targets with clang (fuzzer, ASan, UBSan) straight from
# the sources, then run each for a while.
#   fuzz/run.sh [SECONDS]     default 60 seconds per target
# Targets, corpora and crash files go to fuzz/out/ (not tracked).
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
OUT=fuzz/out
CXX=${CXX:-clang++}
mkdir -p "$OUT/obj" "$OUT/corpus/program" "$OUT/corpus/keydecode" "$OUT/crashes"

FLAGS="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all
       -Isrc -Itests/support -Wall -Wextra -Wpedantic"

# The program and the test support, compiled once for both targets, with
# coverage instrumentation but without libFuzzer's main.
OBJECTS=""
for source in $(find src -name '*.cpp' ! -name main.cpp | sort) tests/support/*.cpp; do
    object="$OUT/obj/$(echo "$source" | tr / _ | sed 's/\.cpp$/.o/')"
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ -n "$(find src tests/support -name '*.h' -newer "$object")" ]; then
        echo "compile $source"
        $CXX $FLAGS -fsanitize=fuzzer-no-link -c "$source" -o "$object"
    fi
    OBJECTS="$OBJECTS $object"
done

for target in program keydecode; do
    echo "link $target"
    $CXX $FLAGS -fsanitize=fuzzer "fuzz/${target}_fuzz.cpp" $OBJECTS -lgtest -lncursesw -lpthread -o "$OUT/${target}_fuzz"
done

# Powers are cut short by the driver; a key that still takes seconds is a hang.
for target in program keydecode; do
    echo "run $target for $SECONDS_EACH s"
    "./$OUT/${target}_fuzz" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$OUT/crashes/${target}-" "$OUT/corpus/$target" 2>&1 | tail -n 25
done
