# Copying out under tmux, whose default set-clipboard external ignores an
# application's OSC 52: Ctrl-Y puts the number into tmux's buffer with tmux
# load-buffer, and says so.
. "$(dirname "$0")/common.inc"

start_tervan "$1" LANG=C.UTF-8
t set-option -g set-clipboard external
wait_for '@ base'
keys F8 1 a . 8 C-y
wait_row 25 '^Copied 1A\.8 (base 16) to tmux *$'
[ "$(t show-buffer)" = 1A.8 ] || fail "tmux's buffer holds '$(t show-buffer)'"
keys F6 C-y
wait_row 25 '^Copied -1A\.8 (base 16) to tmux *$'
[ "$(t show-buffer)" = -1A.8 ] || fail "tmux's buffer holds '$(t show-buffer)' after F6"
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
