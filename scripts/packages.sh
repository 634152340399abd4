# The Debian packages the two commands need, and what installs them; read by
# ./run, ./test and ./test --all (and so by .ci/run). One package list for
# everything. Sourced from the checkout's top folder, with the progress
# lines of scripts/progress.sh.
. scripts/progress.sh

# Building the calculator alone.
RUN_PACKAGES="cmake make g++ libncurses-dev"

# ./test: every test that needs only ordinary build and terminal packages:
# GoogleTest and Google Benchmark, MPFR (the real power is checked against
# it), tmux and GNU screen, Python for the pseudo-terminal tests, strace and
# gdb, and the Debian package tools for the lintian check. No kernel, no
# QEMU, no X, no other architecture. No versioned package names: every name
# here is in Debian 12 and 13 alike.
TEST_PACKAGES="$RUN_PACKAGES build-essential libgtest-dev libbenchmark-dev libmpfr-dev tmux screen procps python3
 strace gdb dpkg-dev debhelper bash-completion lintian"

# ./test --all adds the rest of the matrix: the X terminals on a virtual
# display, the Linux console in QEMU with Debian's kernel, the cross builds
# for every release architecture (Debian's cross compilers, which bring the
# target's C and C++ libraries, GoogleTest's sources, the locale sources
# for a C.UTF-8 in the target's byte order, and qemu-user that runs their
# tests: no dpkg architecture is added), the fresh machine
# (debootstrap), the reproducibility check (faketime, diffoscope) and
# autopkgtest.
ALL_PACKAGES="$TEST_PACKAGES xvfb xdotool x11-utils x11-apps xclip netpbm fonts-dejavu-core
 xterm kitty rxvt-unicode xfce4-terminal konsole alacritty stterm
 qemu-system-x86 linux-image-amd64 busybox-static kbd console-setup debootstrap
 faketime diffoscope-minimal autopkgtest
 googletest locales qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabi g++-arm-linux-gnueabihf g++-i686-linux-gnu
 g++-powerpc64le-linux-gnu g++-riscv64-linux-gnu g++-s390x-linux-gnu"

# install_missing PACKAGE...: install with apt-get those not installed yet;
# nothing when all are there. Uses sudo when not run as root. Waits for
# another apt or dpkg that holds their locks (see apt_step).
install_missing() {
    missing=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q " installed$" || missing="$missing $package"
    done
    [ -z "$missing" ] && return 0
    phase "Installing:$missing"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install:$missing" >&2; exit 1; }
        sudo="sudo"
    fi
    log=$(mktemp)
    lock_waited=""
    lock_deadline=$(($(date +%s) + 600))
    apt_step "$log" $sudo env DEBIAN_FRONTEND=noninteractive apt-get update
    # shellcheck disable=SC2086
    apt_step "$log" $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
    rm -f "$log"
}

# apt_step LOG COMMAND...: an apt-get or dpkg step of install_missing, run
# quietly. While another apt or dpkg holds a lock the step needs (it fails
# saying so), it runs again every three seconds until lock_deadline (ten
# minutes after install_missing began), saying once that it waits. The wait is the script's own: Debian 12's apt-get update
# has no lock timeout.
apt_step() {
    until with_heartbeat "$@"; do
        grep -q -e 'Could not get lock' -e 'Unable to lock' -e 'Unable to acquire the dpkg frontend lock' \
            -e 'locked by another process' "$1" && [ "$(date +%s)" -lt "$lock_deadline" ] || failed "$@"
        if [ -z "$lock_waited" ]; then
            phase "Waiting for another apt-get or dpkg to finish (up to ten minutes): $(grep -m 1 'lock' "$1")"
            lock_waited=yes
        fi
        sleep 3
    done
}

JOBS=$(nproc 2>/dev/null || echo 2)
