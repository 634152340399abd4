# Without an alternate screen (tmux with alternate-screen off, like GNU screen's
# default altscreen off) nothing of the calculator stays after it ends: after
# the help pages and Alt-F10 the pane is blank in the default colours.
. "$(dirname "$0")/common.inc"

# The program starts once the pane's option is set.
cat > "$WORK_DIR/wrapper" <<WRAPPER
while [ ! -e "$WORK_DIR/go" ]; do sleep 0.05; done
exec "$1"
WRAPPER
start_tervan "sh $WORK_DIR/wrapper" LANG=C.UTF-8 TERM=tmux-256color
t set-option -w -t tervan alternate-screen off
touch "$WORK_DIR/go"
wait_for 'Morvex v. 1.00'
keys F1
wait_for 'Help Screen #1'
keys Escape
wait_for '@ base'
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
whole=$(t capture-pane -p -e -t tervan)
printf '%s' "$whole" | grep -q "$(printf '\033')\[" && fail "colours or attributes left behind: $(printf '%s' "$whole" | od -c | head)"
[ -z "$(printf '%s' "$whole" | tr -d ' \n')" ] || fail "text left behind"
echo PASS
