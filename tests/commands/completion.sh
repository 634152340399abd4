# The bash completion: the options for a word that starts one, nothing after
# -e or --eval (an expression follows).
set -e
completion="$(cd "$(dirname "$0")/../.." && pwd)/doc/tervan.bash-completion"
fail() { echo "FAIL: $*" >&2; exit 1; }

# complete WORD...: what completing the last word offers, one line.
complete_words() {
    bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tervan; printf "%s\n" "${COMPREPLY[*]}"' \
        sh "$completion" "$@"
}
# The words before the one completed | that word | what is offered.
while IFS='|' read -r before word expected; do
    # shellcheck disable=SC2086
    actual=$(complete_words $before "$word")
    [ "$actual" = "$expected" ] || fail "'$before $word': '$actual', expected '$expected'"
done <<'TABLE'
tervan||-e --eval --lower -h --help --version
tervan|--v|--version
tervan|--l|--lower
tervan -e||
tervan --eval|1|
tervan -e 1+1|--|--eval --lower --help --version
TABLE
echo PASS
