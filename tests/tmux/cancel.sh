# Cancelling the longest power in the real binary: the notice offers Esc,
# Esc stops the calculation at once with the lines as they were and the "="
# erased, and a key typed during it runs afterwards.
. "$(dirname "$0")/common.inc"

start_tervan "$1" LANG=C.UTF-8
wait_for '@ base'
keys 1 . 0 0 0 0 0 0 0 1 ^ 2 1 4 7 4 8 3 6 4 7 Enter
wait_for '^Calculating\.\.\. (Esc cancels)$'
row 15 | grep -q '^ ║ = ║' || fail "equal sign while calculating"
keys Escape
wait_for '^Calculation cancelled$'
row 15 | grep -q '^ ║   ║' || fail "equal sign erased"
row 16 | grep -q ' 0\.0  *║ @ base' || fail "result line unchanged"
row 10 | grep -q ' 1\.00000001  *║ @ base' || fail "first operand unchanged"
row 13 | grep -q ' 2147483647\.0  *║ @ base' || fail "second operand unchanged"
# Again, with an operator typed before the Esc: it runs once the calculation is cancelled.
keys Enter
wait_for '^Calculating\.\.\. (Esc cancels)$'
keys '*' Escape
wait_row 12 '^ ║ x ║'
row 15 | grep -q '^ ║   ║' || fail "equal sign erased the second time"
row 16 | grep -q ' 0\.0  *║ @ base' || fail "result line unchanged the second time"
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
