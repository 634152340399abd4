# The keys a new user reaches for first, in the real binary: Ctrl-C, Ctrl-Q
# and Ctrl-X say how to quit; keypad Enter, which tmux sends as LF with Num
# Lock off, calculates like Enter; Ctrl-Insert and Ctrl-Y copy the current
# line's number into tmux's paste buffer (set-clipboard on), and pasting it
# back gives the same number.
. "$(dirname "$0")/common.inc"

start_tervan "$1" LANG=C.UTF-8
t set-option -s set-clipboard on
wait_for '@ base'

for key in C-c C-q C-x; do
    keys "$key"
    wait_row 25 '^Alt-F10 quits (or Esc F10, Esc Esc 0) *$'
    keys PgDn
    wait_row 25 '^ *$'
done

keys 2 + 3 KPEnter
wait_row 16 ' 5\.0  *║ @ base'
row 15 | grep -q '^ ║ = ║' || fail "the equal sign after keypad Enter"
keys F9 4 C-j
wait_row 16 ' 6\.0  *║ @ base'

# buffer: the text of tmux's newest paste buffer, once it is TEXT.
buffer() {
    deadline=$(($(date +%s) + TIMEOUT_SECONDS))
    while [ "$(date +%s)" -le "$deadline" ]; do
        [ "$(t show-buffer 2>/dev/null)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "paste buffer '$(t show-buffer 2>/dev/null)', expected '$1'"
}

keys Up F8 F9 1 a . 8 C-y
wait_row 25 '^Copied 1A\.8 (base 16) to tmux *$'
buffer 1A.8
keys F6 C-IC
wait_row 25 '^Copied -1A\.8 (base 16) to tmux *$'
buffer -1A.8

row 10 >"$WORK_DIR/row.copied"
keys F9
wait_row 10 ' 0\.0  *║ @ base'
t paste-buffer -p -t tervan
wait_row 10 ' -  *1A\.8  *║ @ base'
row 10 | cmp -s - "$WORK_DIR/row.copied" || fail "pasted back, the line differs"

keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
