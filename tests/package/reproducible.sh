# Two builds of the Debian package give byte-identical .deb files (the
# package and its debug symbols): from two checkout copies at different paths
# (each built in a folder of its own below that path), the second 36 hours later by
# the clock (faketime), with another umask and locale, and with its tests
# left out. SOURCE_DATE_EPOCH comes from debian/changelog in both. The first
# build is the full one, tests included. diffoscope shows any difference.
# Skipped (exit 77) without debhelper or faketime.
set -e
. "$(dirname "$0")/common.inc"
need dh debhelper
need faketime faketime

sh "$source_dir/scripts/copy-source.sh" "$source_dir" "$work/first/tervan"
sh "$source_dir/scripts/copy-source.sh" "$source_dir" "$work/second/checkout/of/tervan"
jobs=$(nproc)

(umask 022 && env TMPDIR="$work/first" LC_ALL=C.UTF-8 TZ=UTC DEB_BUILD_OPTIONS="parallel=$jobs" \
    sh "$work/first/tervan/scripts/package.sh" "$work/out1") >/dev/null
(umask 077 && env TMPDIR="$work/second/checkout/of" LC_ALL=C TZ=Pacific/Kiritimati DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
    faketime -f +36h sh "$work/second/checkout/of/tervan/scripts/package.sh" "$work/out2" -Pnocheck) >/dev/null

differ=""
for first in "$work"/out1/*.deb; do
    name=$(basename "$first")
    second="$work/out2/$name"
    [ -f "$second" ] || fail "the second build made no $name"
    cmp -s "$first" "$second" && continue
    differ="$differ $name"
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "$first" "$second" | head -n 200 >&2 || true
    fi
done
[ -z "$differ" ] || fail "the two builds differ:$differ"
echo "identical: $(cd "$work/out1" && ls -- *.deb | tr '\n' ' ')"
echo PASS
