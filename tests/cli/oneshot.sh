#!/bin/sh
# The real binary's one-shot mode and command line: no terminal needed (TERM
# unset, pipes), results on stdout, errors on stderr, the exit statuses; and
# under a pseudo-terminal nothing but the result line is written.
tervan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    for f in out err; do [ -f "$work/$f" ] && { echo "--- $f ---" >&2; cat "$work/$f" >&2; }; done
    exit 1
}

# run EXPECTED_STATUS ARGS...: run with TERM unset, stdin from $work/in.
run() {
    expected=$1
    shift
    env -u TERM "$tervan" "$@" <"$work/in" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" = "$expected" ] || fail "tervan $*: status $status, expected $expected"
}

: >"$work/in"
run 0 -e '255 = @16'
[ "$(cat "$work/out")" = FF ] || fail "255 = @16"
[ -s "$work/err" ] && fail "nothing on stderr"

printf '1+1\n\n2/0\n  \n0.1 = @3\n' >"$work/in"
run 1 -e 3 -e - --lower --eval 'ff@16 + 17@8'
printf '3\n2\n0.00220022002\n10e\n' | cmp -s - "$work/out" || fail "several expressions and standard input"
[ "$(cat "$work/err")" = "tervan: Naughty. Trying to divide by zero, aren't we?" ] || fail "division by zero message"

: >"$work/in"
run 2 -e '1 + 2' -e '1g@16'
[ "$(cat "$work/out")" = 3 ] || fail "the good expression is still printed"
[ "$(cat "$work/err")" = "tervan: cannot read '1g@16': digit 'g' is outside base 16" ] || fail "malformed message"

run 2 --bogus
[ "$(head -n 1 "$work/err")" = "tervan: unknown option '--bogus'" ] || fail "unknown option line"
sed -n 2p "$work/err" | grep -q '^usage: tervan' || fail "usage after the unknown option"
[ -s "$work/out" ] && fail "nothing on stdout after a usage error"

run 2 "$(printf 'x\033[2Jy')"
grep -q "unknown option 'x\\\\e\\[2Jy'" "$work/err" || fail "control character escaped"
tr -d '\033' <"$work/err" | cmp -s - "$work/err" || fail "no raw Esc on stderr"

run 0 --help
grep -q 'tervan(1)' "$work/out" || fail "--help names the man page"
grep -q -- "-e '255 = @16'" "$work/out" || fail "--help shows the examples"

run 0 --version
[ "$(head -n 1 "$work/out")" = "tervan 1.00" ] || fail "--version names the version"
grep -q 'MIT (Expat)' "$work/out" || fail "--version names the licence"

# In a pseudo-terminal, with TERM set: exactly the result line, no escapes.
if command -v script >/dev/null 2>&1; then
    TERM=xterm script -qec "$tervan -e '1 + 2'" /dev/null </dev/null >"$work/out" 2>&1
    printf '3\r\n' | cmp -s - "$work/out" || fail "under a pseudo-terminal"
fi
echo PASS
