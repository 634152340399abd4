# A window too small for the calculator: the notice, ending with how to
# quit, fits it, broken between words, down to 20x5 (which cuts its end); Esc then F10 typed one by one quits; a window larger
# than 80x25 shows the calculator top left and nothing beyond it.
. "$(dirname "$0")/common.inc"

start_tervan "$1" LANG=C.UTF-8
wait_for 'Morvex v. 1.00'
screen_25=$(screen_text)

t resize-window -t tervan -x 20 -y 5
wait_row 1 '^Tervan needs a *$'
[ "$(screen_text | sed -n 1,5p | sed 's/ *$//')" = "Tervan needs a
window of at least
80 x 24; please
enlarge it. Alt-F10
quits (or Esc F10," ] || fail "the notice at 20x5"

t resize-window -t tervan -x 40 -y 10
wait_row 2 '^24; please enlarge it\. Alt-F10 quits *$'
row 1 | grep -q '^Tervan needs a window of at least 80 x *$' || fail "the notice at 40x10"
row 3 | grep -q '^(or Esc F10, Esc Esc 0)\. *$' || fail "how to quit at 40x10"

# Larger than 80x25: the same screen top left (the pane's lines end at
# their last character), blank beyond it.
t resize-window -t tervan -x 200 -y 60
wait_for 'Morvex v. 1.00'
[ "$(screen_text | sed -n 1,25p)" = "$screen_25" ] || fail "the screen at 200x60"
[ -z "$(screen_text | sed -n '26,$p' | tr -d ' ')" ] || fail "text below row 25"

t resize-window -t tervan -x 80 -y 25
wait_for 'Morvex v. 1.00'
[ "$(screen_text)" = "$screen_25" ] || fail "the screen back at 80x25"

# Esc, then F10 a moment later, quits while the window is too small.
t resize-window -t tervan -x 30 -y 8
wait_for 'please enlarge'
keys F10
sleep 0.3
keys Escape
sleep 0.3
keys F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
