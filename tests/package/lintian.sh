# The Debian package: named tervan_<version>_<architecture>.deb, built with
# the hardening flags, and lintian finds no error and no warning in it.
# Skipped (exit 77) where lintian is not installed.
set -e
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM HUP
sh "$source_dir/scripts/package.sh" "$work" >/dev/null
package="$work/tervan_1.00_$(dpkg --print-architecture).deb"
[ -f "$package" ] || fail "no $(basename "$package"); built: $(ls "$work")"

# Fortify, stack protector, PIE, relro and now, as the binary shows them.
dpkg-deb -x "$package" "$work/root"
binary="$work/root/usr/bin/tervan"
readelf -h "$binary" | grep -q 'Type: *DYN' || fail "not PIE"
readelf -lW "$binary" | grep -q GNU_RELRO || fail "no relro"
readelf -dW "$binary" | grep -q 'BIND_NOW' || fail "no bind now"
readelf -sW --dyn-syms "$binary" | grep -q '__stack_chk_fail' || fail "no stack protector"
readelf -sW --dyn-syms "$binary" | grep -q '__[a-z]*printf_chk' || fail "not fortified"
readelf -SW "$binary" | grep -q '\.debug_info' && fail "not stripped"

# Info and pedantic tags are shown, not failed on.
status=0
lintian -I --pedantic --fail-on error,warning "$package" >"$work/lintian" 2>&1 || status=$?
grep -v 'root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings"
echo PASS
