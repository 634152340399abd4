# The Debian source and binary packages built by scripts/package.sh
# (dpkg-buildpackage, its tests left out: the suite runs them): named
# tervan_<version>_<architecture>.deb, built with the hardening flags,
# stripped, holding the licence, the man page and the bash completion; and
# lintian --pedantic finds no error and no warning in the .changes.
# Skipped (exit 77) where lintian or debhelper is not installed.
set -e
. "$(dirname "$0")/common.inc"
need lintian lintian
need dh debhelper

DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" sh "$source_dir/scripts/package.sh" "$work" -Pnocheck >/dev/null
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
package="$work/tervan_${version}_$(dpkg --print-architecture).deb"
changes="$work/tervan_${version}_$(dpkg --print-architecture).changes"
for file in "$package" "$changes" "$work/tervan_$version.dsc"; do
    [ -f "$file" ] || fail "no $(basename "$file"); built: $(ls "$work")"
done

# Fortify, stack protector, PIE, relro and now, as the binary shows them.
dpkg-deb -x "$package" "$work/root"
binary="$work/root/usr/bin/tervan"
readelf -h "$binary" | grep -q 'Type: *DYN' || fail "not PIE"
readelf -lW "$binary" | grep -q GNU_RELRO || fail "no relro"
readelf -dW "$binary" | grep -q 'BIND_NOW' || fail "no bind now"
readelf -sW --dyn-syms "$binary" | grep -q '__stack_chk_fail' || fail "no stack protector"
readelf -sW --dyn-syms "$binary" | grep -q '__[a-z]*printf_chk' || fail "not fortified"
readelf -SW "$binary" | grep -q '\.debug_info' && fail "not stripped"

grep -q '^License: Expat$' "$work/root/usr/share/doc/tervan/copyright" || fail "no Expat licence in the package"
gzip -dc "$work/root/usr/share/man/man1/tervan.1.gz" | grep -q 'Expat' || fail "no licence in the man page"
grep -q -- '--lower' "$work/root/usr/share/bash-completion/completions/tervan" || fail "no bash completion"

# Info and pedantic tags are shown, not failed on.
status=0
# Its temporary files in the work folder: lintian leaves some behind.
TMPDIR=$work lintian -I --pedantic --fail-on error,warning "$changes" >"$work/lintian" 2>&1 || status=$?
grep -v 'root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings"
echo PASS
