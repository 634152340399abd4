# Typing in the real binary: digits appear in the first line, a refused
# letter shows its message on row 25, and the terminal cursor stays on the
# cell being edited.
. "$(dirname "$0")/common.inc"

start_tervan "$1" LANG=C.UTF-8
wait_for 'Morvex v. 1.00'
keys 1 2 3
wait_for ' 123\.0 '
cursor_at 49 10
keys g
wait_for 'Illegal digit (g); Allowed range for base 10 is 0 to 9'
row 10 | grep -q ' 123\.0 ' || fail "refused letter changed the line"
cursor_at 49 10
keys . 5
wait_for ' 123\.5 '
cursor_at 52 10
row 25 | grep -q '[^ ]' && fail "message line not cleared by the next key"
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
