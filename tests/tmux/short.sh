# A window of 80x24 shows everything: rows 1-23 as in 80x25, and the message
# line (messages, prompts, the help pages' last line) on its row 24.
. "$(dirname "$0")/common.inc"

# Rows 1-23 of the main screen and both help pages in an 80x25 window.
start_tervan "$1" LANG=C.UTF-8
wait_for '@ base'
main_25=$(screen_text | sed -n 1,23p)
keys F1
wait_for 'Help Screen #1'
help1_25=$(screen_text | sed -n 1,23p)
keys PageDown
wait_for 'Help Screen #2'
help2_25=$(screen_text | sed -n 1,23p)
keys Escape
wait_for '@ base'
keys M-F10
wait_exit >/dev/null

WINDOW_ROWS=24 start_tervan "$1" LANG=C.UTF-8
wait_for '@ base'
screen_text | grep -q 'please enlarge' && fail "the notice at 80x24"
[ "$(screen_text | sed -n 1,23p)" = "$main_25" ] || fail "main screen rows 1-23 differ from 80x25"
[ "$(t display-message -p -t tervan '#{window_height}')" = 24 ] || fail "window is not 24 rows"

# A message: the result line may not be edited.
keys Down Down 5
wait_row 24 '^Result line may not be edited'
keys Up Up

# The base prompt, its cursor on row 24, then its answer.
keys F5
wait_row 24 '^New Base (2-36; Enter=10):'
cursor_at 28 24
keys 1 6 Enter
wait_row 10 '@ base ║ 16 ║'
row 24 | grep -q '[^ ]' && fail "prompt left on row 24"

# The repeat prompts: the count, then the key (F7 twice: 16, 2, 10).
keys S-F6
wait_row 24 '^How many times to repeat (1-99)?'
keys 2 Enter
wait_row 24 'What key to repeat?'
keys F7
wait_row 10 '@ base ║ 10 ║'

# Both help pages with their last line on row 24, then back.
keys F1
wait_for 'Help Screen #1'
wait_row 24 'PgDn to next screen, Esc to exit'
[ "$(screen_text | sed -n 1,23p)" = "$help1_25" ] || fail "help page 1 rows 1-23 differ from 80x25"
keys PageDown
wait_for 'Help Screen #2'
wait_row 24 'PgUp to prev screen, Esc to exit'
[ "$(screen_text | sed -n 1,23p)" = "$help2_25" ] || fail "help page 2 rows 1-23 differ from 80x25"
keys Escape
wait_for '@ base'
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
