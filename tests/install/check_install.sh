#!/usr/bin/env bash
# Installs the library's components from a build tree into a temporary prefix,
# checks what lands where, and builds and runs a small C caller against it
# twice: through pkg-config and through find_package(lv).
#
# check_install.sh CMAKE BUILD_DIR LIBDIR VERSION CC GENERATOR [FLAGS]
#   LIBDIR   the install libdir relative to the prefix (lib, lib/x86_64-linux-gnu)
#   FLAGS    extra compile and link flags for the caller (the sanitizers, when
#            the library was built with them: its runtime must come first)
set -euo pipefail
cmake=$1 build=$2 libdir=$3 version=$4 cc=$5 generator=$6 flags=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
soversion=${version%%.*}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_file() { [[ -f $1 ]] || fail "missing $1"; }
expect_none() { [[ ! -e $1 && ! -L $1 ]] || fail "unexpected $1"; }

# The runtime component alone: the versioned library and its soname link,
# with the package's copyright file and changelog.
runtime=$tmp/runtime
"$cmake" --install "$build" --prefix "$runtime" --component lib >/dev/null
expect_file "$runtime/$libdir/liblv.so.$version"
[[ $(readlink "$runtime/$libdir/liblv.so.$soversion") == "liblv.so.$version" ]] \
  || fail "liblv.so.$soversion does not link to liblv.so.$version"
readelf -d "$runtime/$libdir/liblv.so.$version" | grep -q "SONAME.*\[liblv.so.$soversion\]" \
  || fail "soname of the installed library is not liblv.so.$soversion"
expect_none "$runtime/$libdir/liblv.so"
expect_none "$runtime/include"
docs=share/doc/liblv$soversion
expect_file "$runtime/$docs/copyright"
expect_file "$runtime/$docs/changelog.Debian.gz"
extra=$(cd "$runtime" && find . -not -type d | sort | grep -v "^./$libdir/liblv.so.$soversion\$" \
  | grep -v "^./$libdir/liblv.so.$version\$" \
  | grep -v -x -e "./$docs/copyright" -e "./$docs/changelog.Debian.gz" || true)
[[ -z $extra ]] || fail "runtime component holds more than the library: $extra"

# Runtime and development files together, as a developer installs them.
prefix=$tmp/prefix
for component in lib dev; do
  "$cmake" --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
[[ $(readlink "$prefix/$libdir/liblv.so") == "liblv.so.$soversion" ]] \
  || fail "liblv.so does not link to liblv.so.$soversion"
[[ $(cd "$prefix/include" && find . -not -type d) == "./lv.h" ]] \
  || fail "include holds more than lv.h: $(cd "$prefix/include" && find . -not -type d)"
expect_file "$prefix/$libdir/pkgconfig/lv.pc"
for f in lvConfig.cmake lvConfigVersion.cmake lvTargets.cmake; do
  expect_file "$prefix/$libdir/cmake/lv/$f"
done
# The HTML reference comes with the development files when the build made it.
if [[ -f $build/docs/html/index.html ]]; then
  expect_file "$prefix/share/doc/liblv-dev/html/index.html"
  expect_file "$prefix/share/doc/liblv-dev/html/lv_8h.html"
fi
static=$(find "$prefix" -name '*.a')
[[ -z $static ]] || fail "static libraries installed: $static"
expect_none "$prefix/bin"

# pkg-config, with the prefix found relative to lv.pc.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[[ $(pkg-config --modversion lv) == "$version" ]] || fail "pkg-config version is not $version"
# shellcheck disable=SC2046,SC2086
"$cc" $flags -o "$tmp/pc_consumer" "$here/consumer/main.c" $(pkg-config --cflags --libs lv)
[[ $(LD_LIBRARY_PATH=$prefix/$libdir "$tmp/pc_consumer") == ok ]] || fail "pkg-config consumer failed"
ldd_line=$(LD_LIBRARY_PATH=$prefix/$libdir ldd "$tmp/pc_consumer" | grep 'liblv\.so')
[[ $ldd_line == *"$prefix/$libdir/liblv.so.$soversion"* ]] \
  || fail "pkg-config consumer does not load the installed library: $ldd_line"
unset PKG_CONFIG_PATH

# find_package(lv) -> lv::lv; the build's rpath finds the installed library.
"$cmake" -S "$here/consumer" -B "$tmp/cmake_consumer" -G "$generator" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
found=$(sed -n 's/^lv_DIR:PATH=//p' "$tmp/cmake_consumer/CMakeCache.txt")
[[ $found == "$prefix/"* ]] || fail "find_package(lv) found $found, not the installed package"
"$cmake" --build "$tmp/cmake_consumer" >/dev/null
[[ $("$tmp/cmake_consumer/lv_consumer") == ok ]] || fail "find_package consumer failed"
ldd_line=$(ldd "$tmp/cmake_consumer/lv_consumer" | grep 'liblv\.so')
[[ $ldd_line == *"$prefix/$libdir/liblv.so.$soversion"* ]] \
  || fail "find_package consumer does not load the installed library: $ldd_line"

echo "installed lv $version: pkg-config and find_package callers run"
