# A whole calculation in the real binary: digits, operator, "=", and the
# result on row 16; an error keeps the result and erases the "=".
. "$(dirname "$0")/common.inc"

start_tervan "$1" LANG=C.UTF-8
wait_for '@ base'
keys 1 0 / 4 Enter
wait_for ' 2\.5 '
row 16 | grep -q '╚═══╝       ║   *2\.5  *║ @ base ║ 10 ║$' || fail "10 / 4 on row 16"
row 12 | grep -q '^ ║ ÷ ║' || fail "division glyph in the operator cell"
row 15 | grep -q '^ ║ = ║' || fail "equal sign after the calculation"
keys BSpace =
wait_for 'Naughty. Trying to divide by zero'
row 16 | grep -q ' 2\.5 ' || fail "the failed division kept the result"
wait_row 15 '^ ║   ║'
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
