#!/bin/sh
# copy-source.sh SOURCE_DIR DEST_DIR: copy the checkout as a clean clone has
# it into DEST_DIR (created): the tracked files as they are now, or, outside
# git, everything but the build folders and .git.
set -e
source_dir=$1
dest_dir=$2
mkdir -p "$dest_dir"
if command -v git >/dev/null && git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z | xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\n" "$f"; done' sh |
        tar -cf - -T -) | tar -xf - -C "$dest_dir"
else
    (cd "$source_dir" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$dest_dir"
fi
