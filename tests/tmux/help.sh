# The help pages reach the terminal in colour: blue background, white title,
# light green headings, yellow key names; after Esc the main screen is light
# grey on black.
. "$(dirname "$0")/common.inc"

# Colours as tmux reports them with capture-pane -e, in a 256-colour terminal.
colours() { t capture-pane -p -e -t tervan | sed -n "$1p"; }
has_sgr() { printf '%s' "$1" | grep -q "$(printf '\033')\[[0-9;]*$2[;m]" || fail "row lacks SGR $2: $1"; }

start_tervan "$1" LANG=C.UTF-8 TERM=tmux-256color
wait_for 'Morvex v. 1.00'
keys F1
wait_for 'Help Screen #1'
has_sgr "$(colours 1)" 97          # title: white
has_sgr "$(colours 1)" 44          # blue background
has_sgr "$(colours 4)" 92          # "Cursor Movement Keys": light green
has_sgr "$(colours 6)" 93          # key names: yellow
keys PageDown
wait_for 'Help Screen #2'
has_sgr "$(colours 5)" 96          # column headings: light cyan
keys Escape
wait_for '@ base'
# tmux writes an SGR only where the colours change: the whole screen is one run.
whole=$(t capture-pane -p -e -t tervan)
has_sgr "$whole" 37                # light grey
has_sgr "$whole" 40                # on black
printf '%s' "$whole" | grep -q "$(printf '\033')\[[0-9;]*\(44\|9[0-7]\)[;m]" && fail "help colours left on the main screen"
keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo PASS
