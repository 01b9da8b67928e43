#!/usr/bin/env bash
# Configures the sources for /usr in a scratch folder beside the build tree,
# builds what the packages hold, runs `cpack -G DEB` and lintian on every
# package; fails on any lintian error or warning, a missing package, or a
# corvaned whose Depends names Qt.
#
# check_packages.sh CMAKE CPACK SOURCE_DIR BUILD_DIR GENERATOR BUILD_TYPE
set -euo pipefail
cmake=$1 cpack=$2 source=$3 build=$4 generator=$5 build_type=$6
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps)"

# Beside the build tree, at the same depth below the sources: the compiler
# cache sees the same relative paths and serves the build tree's objects.
tmp=$(mktemp -d "${build%/}-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
tree=$tmp
"$cmake" -S "$source" -B "$tree" -G "$generator" -DCMAKE_BUILD_TYPE="$build_type" \
  -DCMAKE_INSTALL_PREFIX=/usr -DLV_BUILD_TESTS=OFF -DLV_BUILD_BENCH=OFF -DLV_SANITIZE=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
targets=(lv lvserver corvaned corvane package_docs)
# liblv-dev carries the HTML reference when doxygen is there to write it.
if command -v doxygen >/dev/null; then targets+=(docs); fi
"$cmake" --build "$tree" --target "${targets[@]}" >/dev/null
(cd "$tree" && "$cpack" -G DEB >/dev/null)

for package in liblv1 liblv-dev corvaned corvane lvserver; do
  debs=("$tree/${package}_"*.deb)
  [[ -f ${debs[0]} ]] || fail "no $package package"
done
depends=$(dpkg-deb --field "$tree"/corvaned_*.deb Depends)
echo "corvaned Depends: $depends"
if grep -qi 'qt' <<<"$depends"; then fail "corvaned depends on Qt: $depends"; fi

report=$(lintian --tag-display-limit 0 "$tree"/*.deb 2>&1) || true
echo "lintian: ${report:-(nothing to report)}"
if grep -E '^[EW]: ' <<<"$report"; then fail "lintian reports errors or warnings"; fi
