# The same path in GNU screen: start, calculate, change a base, open and
# leave help, quit; check the screen (hardcopy) and the terminal modes.
command -v screen >/dev/null || { echo "SKIP: GNU screen is not installed"; exit 0; }
. "$(dirname "$0")/common.inc"

SCREEN_NAME="tervan-screen-$$"
HARDCOPY="$WORK_DIR/hardcopy"
s() { screen -S "$SCREEN_NAME" -X "$@"; }
screen_cleanup() {
    screen -S "$SCREEN_NAME" -X quit >/dev/null 2>&1
    cleanup
}
trap screen_cleanup EXIT

# Screen runs inside tmux so that it has a real terminal of 80x25 around it.
start_tervan "screen -S $SCREEN_NAME -c /dev/null sh -c '$1; echo \$? > $WORK_DIR/inner.status'" LANG=C.UTF-8
wait_for 'Morvex v. 1.00'
keys 1 2 + 3 0 =
wait_for '42\.0'
keys Down F8
wait_for '2A\.0'
keys F1
wait_for 'Help Screen #1'
keys Escape
wait_for '@ base'
row 16 | grep -q ' 2A\.0 ' || fail "result after help"
# Esc then F10 is Alt-F10 (screen itself has no Alt-F10 of its own), once
# the prefix of the Esc that left the help is over.
wait_esc_prefix_over
keys Escape F10
deadline=$(($(date +%s) + TIMEOUT_SECONDS))
until [ -s "$WORK_DIR/inner.status" ] || [ "$(date +%s)" -gt "$deadline" ]; do sleep 0.05; done
[ "$(cat "$WORK_DIR/inner.status" 2>/dev/null)" = 0 ] || fail "exit status inside screen"
wait_exit >/dev/null
check_stty_restored
echo PASS
