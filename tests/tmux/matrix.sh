# For several TERM values and both locales: start, calculate, change a
# base, open and leave help, quit; check the screen and the terminal modes.
. "$(dirname "$0")/common.inc"

for term in tmux-256color screen-256color xterm-256color vt100; do
    for locale in C.UTF-8 C; do
        case="TERM=$term LANG=$locale"
        start_tervan "$1" TERM=$term LANG=$locale LC_ALL=$locale
        wait_for 'Morvex v. 1.00'
        keys 1 2 + 3 0 =
        wait_for '42\.0'
        row 16 | grep -q ' 42\.0 ' || fail "$case: result 42 on row 16"
        keys Down F8
        wait_for '2A\.0'
        row 16 | grep -q ' 2A\.0 .* 16 ' || fail "$case: result in base 16"
        keys F1
        wait_for 'Help Screen #1'
        keys Escape
        wait_for '@ base'
        row 16 | grep -q ' 2A\.0 ' || fail "$case: result after help"
        row 10 | grep -q ' 12\.0 ' || fail "$case: first operand after help"
        keys M-F10
        status=$(wait_exit)
        [ "$status" = 0 ] || fail "$case: exit status $status"
        check_stty_restored
        if [ "$term" = vt100 ]; then
            # No alternate screen in vt100's terminfo: the program ends on the empty screen.
            screen_text | grep -q 'Morvex' && fail "$case: calculator screen left behind"
        else
            check_primary_screen
        fi
    done
done
echo PASS
