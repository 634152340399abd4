#!/bin/busybox sh
# The init of the console test's virtual machine. It answers commands from
# the host on the second serial port, one per line; every answer ends with a
# line "@@ STATUS". The program runs on the first virtual console.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
# Consoles 2..12 exist as on an installed system (gettys), so that a console
# switch has somewhere to go.
for n in 2 3 4 5 6 7 8 9 10 11 12; do : <>/dev/tty$n; done
stty -F /dev/ttyS1 raw -echo
exec </dev/ttyS1 >/dev/ttyS1 2>&1

run_program() {
    rm -f /tmp/keys.log /tmp/status
    setsid sh -c 'exec </dev/tty1 >/dev/tty1 2>&1
        TERM=linux LANG=C.UTF-8 TERMINFO=/usr/share/terminfo TERVAN_KEYLOG=/tmp/keys.log /bin/tervan
        echo $? >/tmp/status' &
}

while read -r command argument; do
    status=0
    case "$command" in
    ping) echo "pong $argument" ;;
    start) run_program ;;
    loadkeys) loadkeys "/keymaps/$argument" >/dev/null || status=$? ;;
    # A file in base64, then its length, so that the host can tell a damaged
    # answer; the key log from a copy, as the program adds to it meanwhile.
    log) [ -f /tmp/keys.log ] && cat /tmp/keys.log >/tmp/keys.copy && base64 /tmp/keys.copy && wc -c </tmp/keys.copy ;;
    screen) base64 /dev/vcsa1 && wc -c </dev/vcsa1 ;;
    active) cat /sys/class/tty/tty0/active ;;
    chvt) chvt "$argument" || status=$? ;;
    status) cat /tmp/status 2>/dev/null || status=1 ;;
    modes) stty -F /dev/tty1 -g || status=$? ;;
    off) poweroff -f ;;
    *) status=127 ;;
    esac
    echo "@@ $status"
done
poweroff -f
