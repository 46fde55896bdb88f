#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks it:
# its file list, the dependencies in its control data, and that the unpacked
# vmrutil runs with an empty environment and finds the dispatcher component
# beside the library. Only where PORT_PACKAGE_TEST_INSTALL=1 and the test runs
# as root (a throw-away container) is the package installed and removed.
#
#   PackageTest.sh <build dir> <version> <cpack>
set -euo pipefail

build=$1 version=$2 cpack=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/port_package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$work"/out/*.deb)
[ "$(basename "$deb")" = "vexmar-portability_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "unexpected package file $(basename "$deb")"

# The file list: what a user of the library and the tool needs, nothing of
# the tests.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/vmrutil /usr/lib/libPortability.so.$version /usr/lib/libPortability.so \
         /usr/lib/libSvcC_MessageDispatcher.so /usr/share/man/man1/vmrutil.1 \
         /usr/share/vexmar/base/msgs/usenglish/Portability.msg \
         /usr/share/vexmar/base/msgs/japanese/Portability.msg \
         /usr/include/vexmar/Portability.h /usr/lib/cmake/Portability/PortabilityConfig.cmake \
         /usr/lib/pkgconfig/portability.pc; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
if grep -E 'KexTest|QualityData|fixtures|/test_' "$work/files" >&2; then fail "the package holds test files"; fi

# The control data: name, version, a description and the dependencies that
# dpkg-shlibdeps found.
dpkg-deb --info "$deb" >"$work/info"
grep -qx ' Package: vexmar-portability' "$work/info" || fail "package name"
grep -qx " Version: $version" "$work/info" || fail "package version"
grep -q '^ Description: .' "$work/info" || fail "no description"
depends=$(sed -n 's/^ Depends: //p' "$work/info")
for lib in libc6 libstdc++6; do
  [[ $depends == *"$lib "* || $depends == *"$lib" || $depends == *"$lib,"* ]] ||
    fail "Depends ($depends) does not name $lib"
done

keep=()
[ -n "${ASAN_OPTIONS:-}" ] && keep+=("ASAN_OPTIONS=$ASAN_OPTIONS")
[ -n "${UBSAN_OPTIONS:-}" ] && keep+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")
check_info() {
  local out=$work/info.out
  (cd "$work" && env -i "${keep[@]}" "$1" info) >"$out" 2>&1 || { cat "$out" >&2; fail "$1 info failed"; }
  grep -q '^Message dispatcher *connected$' "$out" || { cat "$out" >&2; fail "$1 info: dispatcher not connected"; }
  grep -q "^Portability release *$version\$" "$out" || { cat "$out" >&2; fail "$1 info: release"; }
  echo "$1 info: dispatcher connected"
}

if [ "${PORT_PACKAGE_TEST_INSTALL:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  dpkg -i "$deb" >/dev/null
  check_info /usr/bin/vmrutil
  dpkg -r vexmar-portability >/dev/null
  [ ! -e /usr/bin/vmrutil ] || fail "dpkg -r left /usr/bin/vmrutil"
else
  dpkg-deb -x "$deb" "$work/root"
  check_info "$work/root/usr/bin/vmrutil"
fi
