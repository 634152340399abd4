# install_missing while another apt-get or dpkg holds their locks, with
# stand-ins for apt-get, dpkg, dpkg-query and sudo on PATH (nothing is
# installed) and a clock of the test's own: date prints it, sleep moves it
# on. The stand-ins fail with the messages Debian's apt-get and dpkg give
# while the lock is held, until the clock reaches the time in $stubs/held;
# dpkg-query knows as installed what $stubs/installed lists.
set -e
fail() { echo "FAIL: $*" >&2; exit 1; }

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM HUP
stubs=$work/bin
mkdir "$stubs"

stub() {
    printf '#!/bin/sh\nstubs=%s\n%s\n' "$stubs" "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}
stub date 'cat "$stubs/clock"'
stub sleep 'echo $(($(cat "$stubs/clock") + ${1%%.*})) >"$stubs/clock"'
stub sudo 'exec "$@"'
stub dpkg-query 'grep -qx "$3" "$stubs/installed" && echo "install ok installed"'
stub apt-get '
if [ "$(cat "$stubs/clock")" -lt "$(cat "$stubs/held")" ]; then
    case "$1" in
    update) printf "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)\nE: Unable to lock directory /var/lib/apt/lists/\n" ;;
    *) printf "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)\nE: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?\n" ;;
    esac
    exit 100
fi
echo "apt-get $*" >>"$stubs/calls"
case "$*" in *nosuch*) echo "E: Unable to locate package nosuch"; exit 100 ;; esac'
stub dpkg '
if [ "$(cat "$stubs/clock")" -lt "$(cat "$stubs/held")" ]; then
    echo "dpkg: error: dpkg frontend lock was locked by another process with pid 4242"
    exit 2
fi
echo "dpkg $*" >>"$stubs/calls"'

# attempt HELD COMMAND...: from clock 1000, with the lock held until HELD,
# run COMMAND after sourcing the package list (heartbeat lines left out);
# its output in $work/out, its status in $status.
attempt() {
    echo 1000 >"$stubs/clock"
    echo "$1" >"$stubs/held"
    shift
    : >"$stubs/calls"
    : >"$stubs/installed"
    status=0
    (cd "$source_dir" && PATH="$stubs:$PATH" && export TMPDIR="$work" && . scripts/packages.sh && heartbeat() { :; } && "$@") \
        >"$work/out" 2>&1 || status=$?
    waits=$(grep -c 'Waiting for another apt-get or dpkg to finish' "$work/out" || true)
    clock=$(cat "$stubs/clock")
}

# Held for 40 s: one message, then the update and the install go through.
attempt 1040 install_missing tmux libfoo
[ "$status" -eq 0 ] || fail "held for 40 s: status $status: $(cat "$work/out")"
[ "$waits" -eq 1 ] || fail "held for 40 s: said $waits times that it waits: $(cat "$work/out")"
grep -q 'held by process 4242' "$work/out" || fail "the message does not say who holds the lock: $(cat "$work/out")"
printf 'apt-get update\napt-get install -y --no-install-recommends tmux libfoo\n' | cmp -s - "$stubs/calls" ||
    fail "held for 40 s: ran $(cat "$stubs/calls")"
[ "$clock" -ge 1040 ] && [ "$clock" -le 1050 ] || fail "held for 40 s: waited until $clock"

# Held by dpkg (adding an architecture) for 10 s: the same wait.
dpkg_step() {
    lock_waited=""
    lock_deadline=1600
    apt_step "$work/log" dpkg --add-architecture arm64
}
attempt 1010 dpkg_step
[ "$status" -eq 0 ] && [ "$waits" -eq 1 ] || fail "dpkg held: status $status, $waits waits: $(cat "$work/out")"
[ "$(cat "$stubs/calls")" = "dpkg --add-architecture arm64" ] || fail "dpkg held: ran $(cat "$stubs/calls")"

# Held for an hour: gives up ten minutes after it began, with apt's message.
attempt 4600 install_missing tmux
[ "$status" -ne 0 ] || fail "held for an hour: passed"
[ "$clock" -ge 1600 ] && [ "$clock" -le 1610 ] || fail "held for an hour: gave up at $clock"
grep -q 'Failed: env DEBIAN_FRONTEND=noninteractive apt-get update' "$work/out" ||
    fail "held for an hour: no failure shown: $(cat "$work/out")"
grep -q 'Unable to lock directory' "$work/out" || fail "held for an hour: apt's message not shown"

# Another failure stops at once, without waiting.
attempt 0 install_missing nosuch
[ "$status" -ne 0 ] && [ "$waits" -eq 0 ] && [ "$clock" -eq 1000 ] ||
    fail "not a lock: status $status, $waits waits, clock $clock: $(cat "$work/out")"
grep -q 'Unable to locate package nosuch' "$work/out" || fail "not a lock: apt's message not shown"

# Everything installed: no apt-get at all.
all_installed() {
    printf 'tmux\nscreen\n' >"$stubs/installed"
    install_missing tmux screen
}
attempt 0 all_installed
[ "$status" -eq 0 ] && [ ! -s "$stubs/calls" ] || fail "all installed: ran $(cat "$stubs/calls")"
echo PASS
