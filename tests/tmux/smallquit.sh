# In a window too small for the calculator only the quit keys work, wherever
# the program waits: at the base and repeat prompts and in the help the quit
# key ends it; a key typed during a long calculation while the window is too
# small is dropped, not acted on once the window is large again.
. "$(dirname "$0")/common.inc"

# quit_from OPEN WAIT QUIT...: open a place with the keys OPEN (words split),
# wait for its text, shrink the window, type the quit key, expect status 0.
quit_from() {
    open=$1
    shown=$2
    shift 2
    start_tervan "$BINARY" LANG=C.UTF-8
    wait_for 'Morvex v. 1.00'
    # shellcheck disable=SC2086
    keys $open
    wait_for "$shown"
    t resize-window -t tervan -x 40 -y 10
    wait_for 'please enlarge'
    for key in "$@"; do
        keys "$key"
        sleep 0.2
    done
    [ "$(wait_exit)" = 0 ] || fail "no exit with status 0 from: $open"
    check_stty_restored
}

BINARY=$1
quit_from F5 'New Base' M-F10
quit_from 'S-F6' 'How many times' M-F10
quit_from 'S-F6 3 Enter' 'What key to repeat' Escape Escape 0
quit_from F1 'Help Screen #1' Escape Escape 0
quit_from 'C-F5' 'New Base' Escape F10

start_tervan "$BINARY" LANG=C.UTF-8
wait_for '@ base'
keys 1 . 0 0 0 0 0 0 0 1 ^ 2 1 4 7 4 8 3 6 4 7 Enter
wait_for '^Calculating\.\.\. (Esc cancels)$'
t resize-window -t tervan -x 40 -y 10
sleep 0.5
keys F9
sleep 0.3
t resize-window -t tervan -x 80 -y 25
sleep 0.3
keys Escape
wait_for '^Calculation cancelled$'
sleep 0.3
row 13 | grep -q ' 2147483647\.0  *║ @ base' || fail "the F9 typed in the small window cleared the line"
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
echo PASS
