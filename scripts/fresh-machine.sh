#!/bin/sh
# fresh-machine.sh [--suite bookworm|trixie]: the README's two commands on a
# fresh minimal Debian of that release (default trixie, Debian 13; bookworm
# is Debian 12): builds one with debootstrap (minbase) in a temporary folder,
# from the mirror this machine's apt uses (its apt sources name that release,
# its updates and its security updates on the same mirrors), copies the
# checkout in as a clean clone has it, then
#   - runs the first command under tmux: the main screen appears, Alt-F10
#     ends it with status 0;
#   - runs the second command (./test, not --all) and checks its exit
#     status, that it added no dpkg architecture and installed no kernel;
#   - builds the package with scripts/package.sh (dpkg-buildpackage), checks
#     it with lintian (no error, no warning), installs it with dpkg -i, runs
#     it, removes it with dpkg -r and checks that nothing of it is left.
# Mounts and folder are removed on every way out. Needs root, debootstrap
# and tmux; skipped (exit 77) without them, and inside such a check itself
# (TERVAN_SKIP_FRESH_MACHINE).
set -eu

suite=trixie
case "${1:-}" in
"") ;;
--suite)
    case "${2:-}" in
    bookworm | trixie) suite=$2 ;;
    *) echo "usage: fresh-machine.sh [--suite bookworm|trixie]" >&2; exit 2 ;;
    esac
    ;;
*) echo "usage: fresh-machine.sh [--suite bookworm|trixie]" >&2; exit 2 ;;
esac

skip() {
    echo "SKIP: $*"
    exit 77
}
[ -z "${TERVAN_SKIP_FRESH_MACHINE:-}" ] || skip "the fresh-machine check does not run inside itself"
[ "$(id -u)" -eq 0 ] || skip "needs root for debootstrap and chroot"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
command -v tmux >/dev/null || skip "tmux is not installed"

source_dir=$(cd "$(dirname "$0")/.." && pwd)
started=$(date +%s)
say() { echo "[$(($(date +%s) - started)) s] $*"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The first two lines of the code block in the README's section on the two
# commands, without their comments.
readme_command() {
    awk -v want="$1" '
        /^## The two commands/ { section = 1; next }
        section && /^## / { exit }
        section && /^```/ { if (block) exit; block = 1; next }
        block { if (++n == want) { sub(/[ \t]+#.*$/, ""); print; exit } }
    ' "$source_dir/README.md"
}
run_command=$(readme_command 1)
test_command=$(readme_command 2)
[ -n "$run_command" ] && [ -n "$test_command" ] || fail "no two commands in the README"

# The Debian mirror and the security mirror of this machine's apt sources,
# with the keyring they are signed with: the first deb entry for a release
# (bookworm, trixie-updates) and the first for its security updates
# (bookworm-security). Prints "main URI KEYRING" and "security URI KEYRING".
apt_mirrors() {
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush() {
                if (deb && uri != "") for (i = 1; i <= n; i++) print (suite[i] ~ /-security$/ ? "security" : "main"), uri, key
                uri = ""; key = ""; deb = 0; n = 0
            }
            /^[ \t]*$/ { flush(); next }
            /^Types:/ { deb = $0 ~ /[ \t]deb([ \t]|$)/ }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { n = 0; for (i = 2; i <= NF; i++) suite[++n] = $i }
            /^Signed-By:/ { key = $2 }
            END { flush() }
        ' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '
            $1 != "deb" { next }
            { key = ""; i = 2 }
            $2 ~ /^\[/ { while ($i !~ /\]$/) { if ($i ~ /signed-by=/) key = $i; i++ } if ($i ~ /signed-by=/) key = $i; i++ }
            { sub(/.*signed-by=/, "", key); sub(/\]$/, "", key); print ($(i + 1) ~ /-security$/ ? "security" : "main"), $i, key }
        ' "$file"
    done
}
mirrors=$(apt_mirrors)
set -- $(echo "$mirrors" | grep '^main ' | head -n 1)
mirror=${2:-}
keyring=${3:-}
set -- $(echo "$mirrors" | grep '^security ' | head -n 1)
security_mirror=${2:-}
[ -n "$mirror" ] || fail "no Debian mirror in this machine's apt sources"
[ -z "$keyring" ] || [ -f "$keyring" ] || keyring=""

root=$(mktemp -d "${TMPDIR:-/var/tmp}/tervan-fresh.XXXXXX")
# Readable by all, as a root folder is: programs inside that drop root
# (man-db's trigger) read their libraries through it.
chmod 755 "$root"
# The tmux server's socket beside the folder: tmux leaves it when it ends.
socket="$root.tmux"
MOUNTS="proc sys dev dev/pts dev/shm"

# Stop what still runs inside, unmount in reverse order, and remove the
# folder only when nothing is mounted in it any more.
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    tmux -S "$socket" kill-server 2>/dev/null || true
    rm -f "$socket"
    for link in /proc/[0-9]*/root; do
        [ "$(readlink "$link" 2>/dev/null)" = "$root" ] || continue
        pid=${link#/proc/}
        kill -9 "${pid%/root}" 2>/dev/null || true
    done
    for mount in $(echo "$MOUNTS" | tr ' ' '\n' | sed '1!G;h;$!d'); do
        if grep -q " $root/$mount " /proc/mounts; then
            umount "$root/$mount" 2>/dev/null || umount -l "$root/$mount" || true
        fi
    done
    if grep -q " $root/" /proc/mounts; then
        echo "left $root in place: something is still mounted in it" >&2
    else
        rm -rf "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

say "debootstrap --variant=minbase $suite from $mirror"
keyring_option=""
[ -z "$keyring" ] || keyring_option="--keyring=$keyring"
debootstrap --variant=minbase $keyring_option "$suite" "$root" "$mirror" >"$root.log" 2>&1 ||
    { tail -n 20 "$root.log"; rm -f "$root.log"; fail "debootstrap"; }
rm -f "$root.log"

# apt inside: the release, its updates and its security updates from this
# machine's mirrors, signed by the release's own keyring (this machine's when
# the new system has none at that place); this machine's name service.
cp /etc/resolv.conf /etc/hosts "$root/etc/"
rm -f "$root/etc/apt/sources.list"
if [ -n "$keyring" ] && [ ! -f "$root$keyring" ]; then
    mkdir -p "$root$(dirname "$keyring")" && cp "$keyring" "$root$keyring"
fi
{
    echo "Types: deb"
    echo "URIs: $mirror"
    echo "Suites: $suite $suite-updates"
    echo "Components: main"
    [ -z "$keyring" ] || echo "Signed-By: $keyring"
    if [ -n "$security_mirror" ]; then
        echo
        echo "Types: deb"
        echo "URIs: $security_mirror"
        echo "Suites: $suite-security"
        echo "Components: main"
        [ -z "$keyring" ] || echo "Signed-By: $keyring"
    fi
} >"$root/etc/apt/sources.list.d/debian.sources"

# The checkout as a clean clone has it: the tracked files, as they are now.
sh "$source_dir/scripts/copy-source.sh" "$source_dir" "$root/root/tervan"

mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
if grep -q " /dev/shm " /proc/mounts; then mount --bind /dev/shm "$root/dev/shm"; else MOUNTS="proc sys dev dev/pts"; fi

inside() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM="${TERM:-xterm}" TERVAN_SKIP_FRESH_MACHINE=1 "$@"
}

# under_tmux COMMAND: run it inside in an 80x25 tmux window, wait for the main
# screen, type Alt-F10 and check the exit status.
under_tmux() {
    rm -f "$root/root/status"
    tmux -S "$socket" -f /dev/null new-session -d -s fresh -x 80 -y 25 \
        "chroot '$root' /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=\$TERM \
         sh -c 'cd /root/tervan && $1; echo \$? > /root/status'; sleep 600"
    tmux -S "$socket" set-option -g escape-time 10 >/dev/null
    deadline=$(($(date +%s) + 1200))
    until tmux -S "$socket" capture-pane -p -t fresh | grep -q 'Morvex v. 1.00'; do
        [ "$(date +%s)" -lt "$deadline" ] && [ ! -e "$root/root/status" ] ||
            { tmux -S "$socket" capture-pane -p -t fresh; fail "no main screen from: $1"; }
        sleep 1
    done
    tmux -S "$socket" send-keys -t fresh M-F10
    deadline=$(($(date +%s) + 30))
    until [ -s "$root/root/status" ]; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "Alt-F10 did not end: $1"
        sleep 0.2
    done
    tmux -S "$socket" kill-server
    [ "$(cat "$root/root/status")" = 0 ] || fail "exit status $(cat "$root/root/status") from: $1"
}

say "first command, under tmux: $run_command"
under_tmux "$run_command"
say "main screen shown, Alt-F10 ended it with status 0"

say "second command: $test_command"
inside sh -c "cd /root/tervan && $test_command" || fail "the second command failed"
say "second command passed"
foreign=$(inside dpkg --print-foreign-architectures)
[ -z "$foreign" ] || fail "the second command added dpkg architectures: $foreign"
kernels=$(inside dpkg-query -W -f='${Package} ${Status}\n' 'linux-image-*' 2>/dev/null | grep ' installed$' || true)
[ -z "$kernels" ] || fail "the second command installed a kernel: $kernels"
say "no foreign architecture, no kernel installed"

say "the package: scripts/package.sh (dpkg-buildpackage), lintian, dpkg -i, run, dpkg -r"
inside sh -c 'cd /root/tervan && sh scripts/package.sh /root/package' >/dev/null
say "package built; lintian --pedantic -I on the .changes:"
inside sh -c 'lintian --pedantic -I --fail-on error,warning /root/package/tervan_*.changes 2>&1' >"$root/lintian" ||
    { cat "$root/lintian"; fail "lintian reports errors or warnings"; }
grep -v 'root privileges' "$root/lintian" || true
inside sh -c 'dpkg -i /root/package/tervan_*.deb' >/dev/null
files=$(inside dpkg-query -L tervan)
under_tmux tervan
inside dpkg -r tervan >/dev/null
inside dpkg-query -W -f='${Status}' tervan 2>/dev/null | grep -q -e ' installed$' -e config-files &&
    fail "still installed after dpkg -r"
for file in $files; do
    [ -d "$root$file" ] || [ ! -e "$root$file" ] || fail "$file left after dpkg -r"
done
[ ! -e "$root/usr/share/doc/tervan" ] || fail "/usr/share/doc/tervan left after dpkg -r"
say "installed, ran, removed without a trace"
say "PASS"
