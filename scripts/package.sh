#!/bin/sh
# Build the Debian package tervan_<version>_<architecture>.deb into OUT_DIR
# (default: the current directory): a Release build with the hardening flags
# Debian uses, stripped, from its own build folder.
set -e
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out_dir=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
build_dir=$(mktemp -d)
trap 'rm -rf "$build_dir"' EXIT INT TERM HUP

# Fortify, stack protector, PIE, relro and now; from dpkg-buildflags where
# it is installed, else the same set written out.
if command -v dpkg-buildflags >/dev/null; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
else
    cxxflags="-D_FORTIFY_SOURCE=2 -O2 -fstack-protector-strong -fPIE -Wformat -Werror=format-security"
    ldflags="-pie -Wl,-z,relro -Wl,-z,now"
fi

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DTERVAN_TESTS=OFF -DTERVAN_BENCHMARKS=OFF \
    -DTERVAN_TOOLS=OFF -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON >"$build_dir/log" 2>&1 || { cat "$build_dir/log" >&2; exit 1; }
cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)" >>"$build_dir/log" 2>&1 ||
    { tail -n 40 "$build_dir/log" >&2; exit 1; }
(cd "$build_dir" && cpack -G DEB) >>"$build_dir/log" 2>&1 || { tail -n 40 "$build_dir/log" >&2; exit 1; }
for package in "$build_dir"/*.deb; do
    cp "$package" "$out_dir/"
    echo "$out_dir/$(basename "$package")"
done
