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
[ "$(cat "$work/err")" = "tervan: cannot read '1g@16': digit 'g' is outside base 16 at column 2" ] || fail "malformed message"

# GNU option forms: an expression joined to -e, an abbreviated --eval, "--".
: >"$work/in"
run 0 -e1+1 --ev=2+2 --ev 3+3 --
printf '2\n4\n6\n' | cmp -s - "$work/out" || fail "option forms"
run 2 -e 1 -- -e 2
[ "$(head -n 1 "$work/err")" = "tervan: unknown option '-e'" ] || fail "an argument after --"

run 2 --bogus
[ "$(head -n 1 "$work/err")" = "tervan: unknown option '--bogus'" ] || fail "unknown option line"
sed -n 2p "$work/err" | grep -q '^usage: tervan' || fail "usage after the unknown option"
[ "$(tail -n 1 "$work/err")" = "Try 'tervan --help'." ] || fail "a usage error ends with the pointer to --help"
[ -s "$work/out" ] && fail "nothing on stdout after a usage error"

run 2 "$(printf 'x\033[2Jy')"
grep -q "unknown option 'x\\\\e\\[2Jy'" "$work/err" || fail "control character escaped"
tr -d '\033' <"$work/err" | cmp -s - "$work/err" || fail "no raw Esc on stderr"

run 0 --help
grep -q 'tervan(1)' "$work/out" || fail "--help names the man page"
grep -q -- "-e '255 = @16'" "$work/out" || fail "--help shows the examples"
cp "$work/out" "$work/help"
run 0 -h
cmp -s "$work/help" "$work/out" || fail "-h is --help"

# Expressions: a chain, parentheses, a prefix, several bases, on one line each.
printf '1 + 2 * 3 - 4\n(1 + 2) * 3\n0x1F.8\n255 = @2 @8 @16\n' >"$work/in"
run 2 -e - --eval='1 + * 2'
printf '3\n9\n31.5\n11111111 377 FF\n' | cmp -s - "$work/out" || fail "expressions from standard input"
[ "$(cat "$work/err")" = "tervan: cannot read '1 + * 2': unexpected '*' at column 5" ] || fail "the column of a syntax error"

# Read and write errors are a message and status 1, never a silent success.
env -u TERM "$tervan" -e - </ >"$work/out" 2>"$work/err"
[ $? = 1 ] || fail "-e - from a directory: status 1"
[ "$(cat "$work/err")" = "tervan: cannot read standard input: Is a directory" ] || fail "-e - from a directory: message"
env -u TERM "$tervan" -e - <&- >"$work/out" 2>"$work/err"
[ $? = 1 ] || fail "-e - with standard input closed: status 1"
[ "$(cat "$work/err")" = "tervan: cannot read standard input: Bad file descriptor" ] || fail "-e - closed: message"
if [ -w /dev/full ]; then
    "$tervan" --help >/dev/full 2>"$work/err"
    [ $? = 1 ] || fail "--help to a full disk: status 1"
    grep -q '^tervan: cannot write the help: ' "$work/err" || fail "--help to a full disk: message"
fi
"$tervan" --version >&- 2>"$work/err"
[ $? = 1 ] || fail "--version with standard output closed: status 1"
grep -q '^tervan: cannot write the version: ' "$work/err" || fail "--version closed: message"
: >"$work/in"

run 0 --version
[ "$(head -n 1 "$work/out")" = "tervan 1.00" ] || fail "--version names the version"
grep -q 'MIT (Expat)' "$work/out" || fail "--version names the licence"

# In a pseudo-terminal, with TERM set: exactly the result line, no escapes.
# Left out where no pseudo-terminal can be had (a build chroot without /dev/pts).
if command -v script >/dev/null 2>&1 && script -qec true /dev/null </dev/null >/dev/null 2>&1; then
    TERM=xterm script -qec "$tervan -e '1 + 2'" /dev/null </dev/null >"$work/out" 2>&1
    printf '3\r\n' | cmp -s - "$work/out" || fail "under a pseudo-terminal"
else
    echo "note: no pseudo-terminal here, the run under one is left out"
fi
echo PASS
