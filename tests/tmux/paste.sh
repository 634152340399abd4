# Pastes in the real binary under tmux, which marks them as the program asks
# (bracketed paste): a number in the line's base replaces the line, anything
# else is refused with one message; a 100 KB paste is refused at once and the
# program answers the next key. A paste without the marks is typed keys.
. "$(dirname "$0")/common.inc"

# paste TEXT [-p]: paste TEXT into the pane, with the paste marks when -p.
paste() {
    printf '%s' "$1" >"$WORK_DIR/paste"
    t load-buffer -b tervan "$WORK_DIR/paste"
    t paste-buffer -d -b tervan $2 -t tervan
}

start_tervan "$1" LANG=C.UTF-8
wait_for 'Morvex v. 1.00'

paste ' -42.5
' -p
wait_row 10 ' -  *42\.5  '
cursor_at 49 10
paste '1+2' -p
wait_row 25 '^Pasted text is not a number in base 10 *$'
row 10 | grep -q ' -  *42\.5  ' || fail "a refused paste changed the line"
paste '99999999999' -p
wait_row 25 'Number is out of bounds; Range for base 10 is .2147483647'
row 10 | grep -q ' -  *42\.5  ' || fail "an out-of-bounds paste changed the line"

# Bases 16, 2 and 36 on the second operand.
keys + F8
wait_row 13 ' @ base . 16'
paste 'ff.8' -p
wait_row 13 ' FF\.8  '
keys F2
paste '-101.011' -p
wait_row 13 ' -  *101\.011  '
paste '102' -p
wait_row 25 '^Pasted text is not a number in base 2 *$'
keys F5
wait_for 'New Base'
keys 3 6 Enter
wait_row 13 ' @ base . 36'
paste 'tervan.z' -p
wait_row 13 ' TERVAN\.Z  '

# The result line refuses a paste as editing.
keys Down
paste '5' -p
wait_row 25 '^Result line may not be edited *$'

# 100 KB at once: one refusal, and the next key is there right after it.
keys Up Up
head -c 102400 /dev/zero | tr '\0' '7' >"$WORK_DIR/big"
started=$(date +%s%N)
t load-buffer -b big "$WORK_DIR/big"
t paste-buffer -d -b big -p -t tervan
keys 3
wait_row 10 ' -  *423\.5  '
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
row 25 | grep -q '^Pasted text is not a number in base 10 *$' && fail "the key after the paste did not clear its message"
[ "$elapsed_ms" -lt 5000 ] || fail "the 100 KB paste took $elapsed_ms ms"

# Without the marks the text is typed keys: "12" appends two digits.
paste '12' ''
wait_row 10 ' -  *42312\.5  '

keys M-F10
[ "$(wait_exit)" = 0 ] || fail "exit status"
check_stty_restored
echo "PASS (the 100 KB paste and the next key took $elapsed_ms ms)"
