#!/bin/sh
# Cross-architecture check for one Debian architecture: build the program and
# its unit and headless tests with Debian's cross compiler and the toolchain
# file cmake/ARCH.cmake, without the terminal and with a GoogleTest built from
# Debian's sources by the same compiler; run those tests under qemu-user; then
# run the same seeded key sessions and the same -e expressions on this
# machine's build and on the cross one: the screens and the outputs must be
# identical. Nothing of the target is installed: the cross compiler brings
# its C and C++ libraries.
# Usage: cross.sh ARCH SOURCE_DIR NATIVE_BUILD_DIR [CROSS_BUILD_DIR]
#   ARCH: arm64, armel, armhf, i386, ppc64el, riscv64 or s390x.
# JOBS (default: the number of cores) builds and tests in parallel; SESSIONS,
# SESSION_KEYS and EXPRESSIONS say how much is compared.
# Exit status 77 (skipped) when the cross compiler, qemu-user, the GoogleTest
# sources or the locale sources are missing.
set -u
arch=$1
source_dir=$2
native=$3
cross=${4:-$native/cross-$arch}
toolchain=$source_dir/cmake/$arch.cmake
googletest=/usr/src/googletest
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

SESSIONS=${SESSIONS:-20}
SESSION_KEYS=${SESSION_KEYS:-2500}
EXPRESSIONS=${EXPRESSIONS:-5000}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -f "$toolchain" ] || fail "no toolchain file cmake/$arch.cmake"
# The GNU triplet and the qemu-user program that the toolchain file names.
setting() { sed -n "s/^set($1 \(.*\))\$/\1/p" "$toolchain"; }
triplet=$(setting TERVAN_CROSS_TRIPLET)
qemu=$(setting TERVAN_CROSS_QEMU)
sysroot=/usr/$triplet

# skip WHAT PACKAGE: status 77 with what is missing.
skip() {
    echo "SKIP: $1 is missing (package $2; ./test --all installs it)"
    exit 77
}
command -v "$triplet-g++" >/dev/null 2>&1 || skip "$triplet-g++" "g++-$triplet"
command -v "$qemu" >/dev/null 2>&1 || skip "$qemu" qemu-user
[ -f "$googletest/CMakeLists.txt" ] || skip "$googletest" googletest
[ -f /usr/share/i18n/locales/C ] || skip "/usr/share/i18n/locales/C" locales

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both builds run under C.UTF-8; the target reads its locale files in its
# own byte order (on a big-endian one this machine's cannot be read), so
# they are made for it.
order=$("$triplet-g++" -dM -E -x c++ /dev/null | sed -n 's/^#define __BYTE_ORDER__ __ORDER_\([A-Z]*\)_ENDIAN__$/\1/p')
mkdir -p "$cross/locale"
localedef "--$(echo "$order" | tr A-Z a-z)-endian" -c -i C -f UTF-8 "$cross/locale/C.UTF-8" \
    || fail "make the C.UTF-8 locale for $arch"
here() { LC_ALL=C.UTF-8 "$@"; }
target() { "$qemu" -L "$sysroot" -E LOCPATH="$cross/locale" -E LC_ALL=C.UTF-8 "$@"; }
# configure WHAT CMAKE_ARGUMENTS...: for the target, with the native build's
# optimisation but no debug information.
configure() {
    what=$1
    shift
    cmake "$@" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
        >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure $what for $arch"; }
}

# GoogleTest for the target, once per build directory; then the program
# and its tests, nothing else.
start=$(date +%s)
configure GoogleTest -S "$googletest" -B "$cross/googletest/build" -DBUILD_GMOCK=OFF \
    -DCMAKE_INSTALL_PREFIX="$cross/googletest" -DCMAKE_INSTALL_LIBDIR=lib
{ cmake --build "$cross/googletest/build" --parallel "$jobs" && cmake --install "$cross/googletest/build"; } >"$work/build.log" 2>&1 \
    || { tail -n 40 "$work/build.log"; fail "build GoogleTest for $arch"; }
gtest_seconds=$(( $(date +%s) - start ))
configure Tervan -S "$source_dir" -B "$cross/tervan" -DTERVAN_TERMINAL=OFF -DTERVAN_TOOLS=OFF -DTERVAN_BENCHMARKS=OFF \
    -DGTest_DIR="$cross/googletest/lib/cmake/GTest"
cmake --build "$cross/tervan" --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "build for $arch"; }
echo "$arch build: $(( $(date +%s) - start )) s (GoogleTest $gtest_seconds s)"

start=$(date +%s)
(cd "$cross/tervan" && ctest --parallel "$jobs" --output-on-failure) >"$work/ctest.log" 2>&1 \
    || { grep -v '^ *[0-9]*/[0-9]* Test.*Passed' "$work/ctest.log" | tail -n 80; fail "tests under $qemu"; }
echo "$arch tests under $qemu: $(grep 'tests passed' "$work/ctest.log"), $(( $(date +%s) - start )) s"

failed=0
# The same seeded key sessions: one screen digest per key, the last screens.
start=$(date +%s)
here "$native/tests/crosscheck" sessions 1 "$SESSIONS" "$SESSION_KEYS" >"$work/sessions.native" || fail "native sessions"
target "$cross/tervan/tests/crosscheck" sessions 1 "$SESSIONS" "$SESSION_KEYS" >"$work/sessions.$arch" || fail "$arch sessions"
if ! cmp -s "$work/sessions.native" "$work/sessions.$arch"; then
    # The first screen that differs, "SEED.WAIT DIGEST", shown in full.
    first=$(diff "$work/sessions.native" "$work/sessions.$arch" | sed -n 's/^< \([0-9]*\)\.\([0-9]*\) .*/\1 \2/p' | head -n 1)
    if [ -n "$first" ]; then
        set -- $first
        here "$native/tests/crosscheck" screen "$1" "$SESSION_KEYS" "$2" >"$work/screen.native"
        target "$cross/tervan/tests/crosscheck" screen "$1" "$SESSION_KEYS" "$2" >"$work/screen.$arch"
        echo "session $1, before key $2: the screen here (<) and on $arch (>):" >&2
        diff "$work/screen.native" "$work/screen.$arch" >&2
        echo "native screen:" >&2
        cat "$work/screen.native" >&2
    else
        diff "$work/sessions.native" "$work/sessions.$arch" | head -n 40 >&2
    fi
    echo "FAIL: key sessions differ between the architectures" >&2
    failed=1
else
    echo "key sessions: $SESSIONS x $SESSION_KEYS keys, $(wc -l <"$work/sessions.native") lines identical, $(( $(date +%s) - start )) s"
fi

# The same expressions through tervan -e; results and messages in order.
start=$(date +%s)
"$native/tests/crosscheck" expressions 1 "$EXPRESSIONS" >"$work/expressions" || fail "expressions"
here "$native/tervan" -e - <"$work/expressions" >"$work/eval.native" 2>&1
echo "status $?" >>"$work/eval.native"
target "$cross/tervan/tervan" -e - <"$work/expressions" >"$work/eval.$arch" 2>&1
echo "status $?" >>"$work/eval.$arch"
if ! cmp -s "$work/eval.native" "$work/eval.$arch"; then
    echo "first differences (expression: native | $arch):" >&2
    paste -d '\t' "$work/expressions" "$work/eval.native" "$work/eval.$arch" |
        awk -F '\t' '$2 != $3 { print $1 ": " $2 " | " $3 }' | head -n 20 >&2
    echo "FAIL: tervan -e outputs differ between the architectures" >&2
    failed=1
else
    results=$(grep -c -v '^tervan: \|^status ' "$work/eval.native")
    echo "tervan -e: $EXPRESSIONS expressions identical ($results results, the rest calculator errors), $(( $(date +%s) - start )) s"
fi
[ "$failed" = 0 ] || exit 1
echo PASS
