# autopkgtest with the null runner against the installed package: builds it
# (scripts/package.sh, its tests left out), installs it with dpkg -i, runs
# debian/tests on this machine, and removes the package again unless it was
# installed before. Needs root; skipped (exit 77) without it, autopkgtest or
# debhelper.
set -e
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to install the package"; exit 77; }
. "$(dirname "$0")/common.inc"
need autopkgtest autopkgtest
need dh debhelper

installed_before=$(dpkg-query -W -f='${Status}' tervan 2>/dev/null | grep -c ' installed$' || true)
cleanup_extra() { [ "$installed_before" -ne 0 ] || dpkg -r tervan >/dev/null 2>&1 || true; }

DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" sh "$source_dir/scripts/package.sh" "$work" -Pnocheck >/dev/null
dpkg -i "$work"/tervan_*_"$(dpkg --print-architecture)".deb >/dev/null || fail "dpkg -i"
sh "$source_dir/scripts/copy-source.sh" "$source_dir" "$work/source"
status=0
autopkgtest --no-built-binaries --output-dir "$work/results" "$work/source" -- null >"$work/log" 2>&1 || status=$?
sed -n '/@@@@@@@@@@@@@@@@@@@@ summary/,$p' "$work/log"
[ "$status" -eq 0 ] || { cat "$work/log" >&2; fail "autopkgtest exit status $status"; }
echo PASS
