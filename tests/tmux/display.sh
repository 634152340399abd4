# What the terminal shows: Unicode glyphs under UTF-8, ASCII under LANG=C,
# no colours needed on vt100, the notice in a small window and a full
# redraw when it grows again.
. "$(dirname "$0")/common.inc"

# UTF-8: box drawing and the block letters, one cell each.
start_tervan "$1" LANG=C.UTF-8
wait_for 'Morvex v. 1.00'
row 9 | grep -q '^             ╔═════════════════════════════════════════════════╗        ╔════╗$' || fail "UTF-8 frame"
[ "$(row 21 | wc -m)" -eq 81 ] || fail "row 21 is not 80 cells wide"
keys M-F10
wait_exit >/dev/null

# LANG=C: ASCII replacements and not one byte above 127.
start_tervan "$1" LANG=C LC_ALL=C
wait_for 'Morvex v. 1.00'
row 9 | grep -q '^             +=================================================+        +====+$' || fail "ASCII frame"
row 22 | grep -q 'RotFulCur+' || fail "ASCII plus-minus"
screen_text | LC_ALL=C grep -q '[^ -~]' && fail "non-ASCII byte under LANG=C"
keys M-F10
wait_exit >/dev/null
check_stty_restored

# TERM=vt100: no colours, the screen still works.
start_tervan "$1" LANG=C.UTF-8 TERM=vt100
wait_for 'Morvex v. 1.00'
row 19 | grep -q 'F1   F2' || fail "legend on vt100"
keys M-F10
wait_exit >/dev/null
check_stty_restored

# Resizing: the notice when too small, the whole screen again when large enough.
start_tervan "$1" LANG=C.UTF-8
wait_for 'Morvex v. 1.00'
t resize-window -t tervan -x 60 -y 20
wait_for 'at least 80 x 24'
screen_text | grep -q 'Morvex' && fail "old screen left behind in the small window"
t resize-window -t tervan -x 100 -y 30
wait_for 'Morvex v. 1.00'
row 19 | grep -q '^  F1   F2' || fail "legend after the resize"
screen_text | grep -q 'at least 80 x 24' && fail "notice left behind"
keys M-F10
wait_exit >/dev/null
check_stty_restored
echo PASS
