# ./run from a copy of the checkout: its build progress goes to standard
# error, so that "./run -e 1+1 | cat" prints exactly the result; then
# cmake --install of that build (the tervan target alone) into a temporary
# prefix installs the program and its man page.
set -e
fail() { echo "FAIL: $*" >&2; exit 1; }

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM HUP
sh "$source_dir/scripts/copy-source.sh" "$source_dir" "$work/tervan"

(cd "$work/tervan" && ./run -e 1+1 2>"$work/err" | cat >"$work/out") || fail "./run failed: $(cat "$work/err")"
printf '2\n' | cmp -s - "$work/out" || fail "./run -e 1+1 printed '$(cat "$work/out")' on standard output"
grep -q 'Building tervan' "$work/err" || fail "no build progress on standard error"

cmake --install "$work/tervan/build-run" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install after ./run: $(cat "$work/install.log")"
[ "$("$work/prefix/bin/tervan" -e '2 ^ 10')" = 1024 ] || fail "the installed tervan"
gzip -dc "$work/prefix/share/man/man1/tervan.1.gz" | grep -q '^\.SH SEE ALSO' || fail "the installed man page"
echo PASS
