#!/bin/sh
# Cross-architecture check: build the program and its tests for arm64 with
# cmake/aarch64-linux-gnu.cmake, run the unit and headless tests under
# qemu-aarch64, then run the same seeded key sessions and the same -e
# expressions on this machine's build and on the arm64 one: the screens and
# the outputs must be identical.
# Usage: aarch64.sh SOURCE_DIR NATIVE_BUILD_DIR [CROSS_BUILD_DIR]
# Exit status 77 (skipped) when the cross compiler or qemu-aarch64 is missing.
set -u
source_dir=$1
native=$2
cross=${3:-$native/aarch64}
sysroot=/usr/aarch64-linux-gnu
jobs=$(nproc 2>/dev/null || echo 4)

SESSIONS=${SESSIONS:-20}
SESSION_KEYS=${SESSION_KEYS:-2500}
EXPRESSIONS=${EXPRESSIONS:-5000}

for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (the test command installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
arm() { qemu-aarch64 -L "$sysroot" "$@"; }

# The arm64 build: the program and the tests, nothing else.
start=$(date +%s)
cmake -S "$source_dir" -B "$cross" --toolchain "$source_dir/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTERVAN_TOOLS=OFF -DTERVAN_BENCHMARKS=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure for arm64"; }
cmake --build "$cross" --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "build for arm64"; }
echo "arm64 build: $(( $(date +%s) - start )) s"

start=$(date +%s)
(cd "$cross" && ctest --parallel "$jobs" --output-on-failure -LE slow) >"$work/ctest.log" 2>&1 \
    || { grep -v '^ *[0-9]*/[0-9]* Test.*Passed' "$work/ctest.log" | tail -n 80; fail "tests under qemu-aarch64"; }
echo "arm64 tests under qemu: $(grep 'tests passed' "$work/ctest.log"), $(( $(date +%s) - start )) s"

failed=0
# The same seeded key sessions: one screen digest per key, the last screens.
"$native/tests/crosscheck" sessions 1 "$SESSIONS" "$SESSION_KEYS" >"$work/sessions.native" || fail "native sessions"
arm "$cross/tests/crosscheck" sessions 1 "$SESSIONS" "$SESSION_KEYS" >"$work/sessions.arm64" || fail "arm64 sessions"
if ! cmp -s "$work/sessions.native" "$work/sessions.arm64"; then
    # The first screen that differs, "SEED.WAIT DIGEST", shown in full.
    first=$(diff "$work/sessions.native" "$work/sessions.arm64" | sed -n 's/^< \([0-9]*\)\.\([0-9]*\) .*/\1 \2/p' | head -n 1)
    if [ -n "$first" ]; then
        set -- $first
        "$native/tests/crosscheck" screen "$1" "$SESSION_KEYS" "$2" >"$work/screen.native"
        arm "$cross/tests/crosscheck" screen "$1" "$SESSION_KEYS" "$2" >"$work/screen.arm64"
        echo "session $1, before key $2: the screen here (<) and on arm64 (>):" >&2
        diff "$work/screen.native" "$work/screen.arm64" >&2
        echo "native screen:" >&2
        cat "$work/screen.native" >&2
    else
        diff "$work/sessions.native" "$work/sessions.arm64" | head -n 40 >&2
    fi
    echo "FAIL: key sessions differ between the architectures" >&2
    failed=1
else
    echo "key sessions: $SESSIONS x $SESSION_KEYS keys, $(wc -l <"$work/sessions.native") lines identical"
fi

# The same expressions through tervan -e; results and messages in order.
"$native/tests/crosscheck" expressions 1 "$EXPRESSIONS" >"$work/expressions" || fail "expressions"
"$native/tervan" -e - <"$work/expressions" >"$work/eval.native" 2>&1
echo "status $?" >>"$work/eval.native"
arm "$cross/tervan" -e - <"$work/expressions" >"$work/eval.arm64" 2>&1
echo "status $?" >>"$work/eval.arm64"
if ! cmp -s "$work/eval.native" "$work/eval.arm64"; then
    echo "first differences (expression: native | arm64):" >&2
    paste -d '\t' "$work/expressions" "$work/eval.native" "$work/eval.arm64" |
        awk -F '\t' '$2 != $3 { print $1 ": " $2 " | " $3 }' | head -n 20 >&2
    echo "FAIL: tervan -e outputs differ between the architectures" >&2
    failed=1
else
    results=$(grep -c -v '^tervan: \|^status ' "$work/eval.native")
    echo "tervan -e: $EXPRESSIONS expressions identical ($results results, the rest calculator errors)"
fi
[ "$failed" = 0 ] || exit 1
echo PASS
