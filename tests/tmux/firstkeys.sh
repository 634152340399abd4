# The keys a new user reaches for first, in the real binary: keypad Enter,
# which tmux sends as LF with Num Lock off, calculates like Enter.
. "$(dirname "$0")/common.inc"

start_tervan "$1" LANG=C.UTF-8
wait_for '@ base'
keys 2 + 3 KPEnter
wait_row 16 ' 5\.0  *║ @ base'
row 15 | grep -q '^ ║ = ║' || fail "the equal sign after keypad Enter"
keys F9 4 C-j
wait_row 16 ' 6\.0  *║ @ base'
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
