# The real binary in tmux: the main screen appears with the legend on row
# 19, Alt-F10 ends it with status 0, and the terminal modes are restored.
. "$(dirname "$0")/common.inc"

start_tervan "$1" LANG=C.UTF-8
wait_for 'Morvex v. 1.00'
row 19 | grep -q '^  F1   F2     F3     F4       F5         F6     F7        F8     F9     F10$' || fail "legend row 19"
row 23 | grep -q 'Quit   a$' || fail "legend row 23"
row 10 | grep -q '0\.0' || fail "first line shows 0.0"
cursor_at 49 10
keys M-F10
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
check_stty_restored
check_primary_screen
echo PASS
