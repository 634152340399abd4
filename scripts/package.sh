#!/bin/sh
# package.sh [OUT_DIR [DPKG_BUILDPACKAGE_OPTION...]]: build the Debian source
# and binary packages (tervan_1.00.dsc and .tar.xz, tervan_1.00_<arch>.deb,
# the .buildinfo and .changes) into OUT_DIR (default: the current folder)
# with dpkg-buildpackage -us -uc, on every core unless DEB_BUILD_OPTIONS
# says parallel=N, from a copy of the checkout, so that the checkout stays
# as it is. DEB_BUILD_OPTIONS=nocheck leaves the tests out.
set -e
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out_dir=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
[ $# -eq 0 ] || shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM HUP

sh "$source_dir/scripts/copy-source.sh" "$source_dir" "$work/tervan"
if ! (cd "$work/tervan" && dpkg-buildpackage -us -uc -Jauto "$@") >"$work/log" 2>&1; then
    tail -n 60 "$work/log" >&2
    echo "Failed: dpkg-buildpackage -us -uc $*" >&2
    exit 1
fi
for file in "$work"/tervan*_*; do
    cp "$file" "$out_dir/"
    echo "$out_dir/$(basename "$file")"
done
