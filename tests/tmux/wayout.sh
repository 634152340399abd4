# The ways out and the keys as people type them, in the real binary: each
# quit key at each prompt, on both help pages and during a long calculation;
# Esc leaving a text prompt with nothing changed; the Esc prefix shown and
# gone; Esc Esc 0 in one burst; ctrl-F3 chains in a burst and repeated.
. "$(dirname "$0")/common.inc"
BINARY=$1

start() {
    start_tervan "$BINARY" LANG=C.UTF-8
    wait_for '@ base'
}

# press KEY...: each key on its own, apart by more than the escape timeout.
press() {
    for key in "$@"; do
        keys "$key"
        sleep 0.15
    done
}

quit_status() {
    [ "$(wait_exit)" = 0 ] || fail "no exit with status 0: $*"
    check_stty_restored
}

# quit_at OPEN SHOWN QUIT...: open a place with the keys OPEN (words
# split), wait for its text, type the quit keys, expect status 0.
quit_at() {
    open=$1
    shown=$2
    shift 2
    start
    # shellcheck disable=SC2086
    press $open
    wait_for "$shown"
    press "$@"
    quit_status "$* at $open"
}

for place in 'F5|New Base' 'S-F5|New Base' 'C-F5|New Base' 'M-F5|New Base' 'S-F6|How many times' \
    'F1|Help Screen #1' 'F1 PageDown|Help Screen #2'; do
    open=${place%%|*}
    shown=${place#*|}
    quit_at "$open" "$shown" M-F10
    quit_at "$open" "$shown" Escape F10
    quit_at "$open" "$shown" Escape Escape 0
done
# The key prompt takes Esc as the key to repeat; Alt-F10 quits there.
quit_at 'S-F6 3 Enter' 'What key to repeat' M-F10

# During a long calculation, once its notice shows, each quit key cancels it
# and ends the program within a second.
for quit in M-F10 'Escape F10' 'Escape Escape 0'; do
    start
    keys 1 . 0 0 0 0 0 0 0 1 ^ 2 1 4 7 4 8 3 6 4 7 Enter
    wait_for '^Calculating\.\.\. (Esc cancels)$'
    # shellcheck disable=SC2086
    press $quit
    sleep 1
    [ -s "$WORK_DIR/stty.after" ] || fail "still running a second after $quit during a calculation"
    quit_status "$quit during a calculation"
done

# Esc leaves a text prompt at once with nothing changed, not Enter's
# default: shift-F5 leaves the other lines' bases alone. The prefix's
# message shows, and goes after its second.
start
press 2 F8 Down S-F5 8 Escape
wait_row 25 '^Esc: a digit for F1-F10, Esc again for Alt *$'
row 10 | grep -q ' 2\.0  *║ @ base ║ 16 ║' || fail "first line's base changed by Esc at shift-F5"
row 13 | grep -q ' 0\.0  *║ @ base ║ 10 ║' || fail "second line's base changed by Esc at shift-F5"
wait_esc_prefix_over
row 25 | grep -q '^ *$' || fail "message row after the prefix"
press S-F6 3 Escape
wait_esc_prefix_over
press 5
wait_row 13 ' 5\.0  *║ @ base'
row 25 | grep -q '^ *$' || fail "count prompt left after Esc"
press M-F10
quit_status "after the prompts"

# Esc Esc 0 in one burst quits.
start
t send-keys -t tervan -H 1b 1b 30
quit_status "Esc Esc 0 in one burst"

# ctrl-F3 chains: after 2 * 2 =, three in one burst give 32, and so does
# Shift-F6 3 ctrl-F3.
start
keys 2 '*' 2 =
wait_row 16 ' 4\.0  *║ @ base'
keys C-F3 C-F3 C-F3
wait_row 16 ' 32\.0  *║ @ base'
press M-F10
quit_status "after the ctrl-F3 burst"
start
keys 2 '*' 2 =
wait_row 16 ' 4\.0  *║ @ base'
press S-F6 3 Enter C-F3
wait_row 16 ' 32\.0  *║ @ base'
press M-F10
quit_status "after the ctrl-F3 chains"
echo PASS
