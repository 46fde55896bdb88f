#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what it ships: the
# library with its soname links, the dispatcher component beside it, every
# public header, the message catalogues, the CMake package and the
# pkg-config file. A consumer is built both ways and run with an empty
# environment; it must print a message formatted by the dispatcher.
#
#   InstallTest.sh <build dir> <source dir> <c++ compiler> <cmake>
#                  <libdir> <includedir> <datadir> <soversion> <version> [<extra flags>]
set -euo pipefail

build=$1 source=$2 cxx=$3 cmake=$4 libdir=$5 includedir=$6 datadir=$7
soversion=$8 version=$9 extra_flags=${10:-}
consumer_src=$source/tests/install/consumer
# Nothing from the caller redirects the installation or the package look-ups.
unset DESTDIR PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR

work=$(mktemp -d "${TMPDIR:-/tmp}/port_install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
lib=$prefix/$libdir

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install into $prefix"; }

# The library and its soname links, the component next to it.
[ -f "$lib/libPortability.so.$version" ] || fail "missing $lib/libPortability.so.$version"
[ "$(readlink "$lib/libPortability.so.$soversion")" = "libPortability.so.$version" ] ||
  fail "libPortability.so.$soversion does not link to libPortability.so.$version"
[ "$(readlink "$lib/libPortability.so")" = "libPortability.so.$soversion" ] ||
  fail "libPortability.so does not link to libPortability.so.$soversion"
[ -f "$lib/libSvcC_MessageDispatcher.so" ] || fail "missing $lib/libSvcC_MessageDispatcher.so"

# Every public header, unchanged.
(cd "$source/include" && find vexmar -name '*.h' | sort) >"$work/headers.expected"
(cd "$prefix/$includedir" && find vexmar -name '*.h' | sort) >"$work/headers.installed"
diff -u "$work/headers.expected" "$work/headers.installed" >&2 || fail "installed headers differ from include/"
while read -r h; do
  cmp -s "$source/include/$h" "$prefix/$includedir/$h" || fail "installed $h differs from its source"
done <"$work/headers.expected"

# Each installed header compiles on its own against the installed tree.
# shellcheck disable=SC2016  # expanded by the inner shell
xargs -P 4 -I{} sh -c 'printf "#include \"%s\"\n" "$1" |
    "$2" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$3" -x c++ - ||
    echo "$1" >>"$4"' header {} "$cxx" "$prefix/$includedir" "$work/headers.broken" <"$work/headers.installed"
[ ! -s "$work/headers.broken" ] || fail "headers that do not compile on their own: $(tr '\n' ' ' <"$work/headers.broken")"

# The message catalogues.
for lang in usenglish japanese; do
  cmp -s "$source/components/MessageDispatcher/msgs/$lang/Portability.msg" \
         "$prefix/$datadir/vexmar/base/msgs/$lang/Portability.msg" ||
    fail "catalogue $lang/Portability.msg not installed as built"
done

# Runs a consumer in an empty folder with an empty environment (the
# sanitizers' options pass through) and checks the dispatcher's output.
expected='WARNING:Portability:40 - The file path length of <from the stream> exceeds the allowed maximum file path length [260]'
run_consumer() {
  local name=$1
  shift
  local run=$work/run_$name
  mkdir -p "$run"
  local keep=()
  [ -n "${ASAN_OPTIONS:-}" ] && keep+=("ASAN_OPTIONS=$ASAN_OPTIONS")
  [ -n "${UBSAN_OPTIONS:-}" ] && keep+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")
  local status=0
  (cd "$run" && env -i "${keep[@]}" "$@" "$run/scratch") >"$run/out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$run/out" >&2; fail "$name consumer exited with $status"; }
  # The dispatcher wraps long lines; compare the words.
  local words
  words=$(tr -s ' \n' '  ' <"$run/out" | sed 's/ *$//')
  [ "$words" = "$expected" ] ||
    { cat "$run/out" >&2; fail "$name consumer printed no dispatcher message (expected: $expected)"; }
  echo "$name consumer: $words"
}

# 1. pkg-config and the compiler directly.
pc_flags=$(PKG_CONFIG_LIBDIR="$lib/pkgconfig" pkg-config --cflags --libs portability) ||
  fail "pkg-config --cflags --libs portability"
[ "$(PKG_CONFIG_LIBDIR="$lib/pkgconfig" pkg-config --modversion portability)" = "$version" ] ||
  fail "pkg-config version is not $version"
# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror $extra_flags "$consumer_src/consumer.cpp" \
  -o "$work/consumer_pc" $pc_flags || fail "consumer does not build with: $pc_flags"
run_consumer pkg-config LD_LIBRARY_PATH="$lib" "$work/consumer_pc"

# 2. A CMake project with find_package(Portability); the build rpath finds the library.
"$cmake" -S "$consumer_src" -B "$work/cmake_build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_CXX_FLAGS="$extra_flags" -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" \
  >"$work/cmake_configure.log" 2>&1 || { cat "$work/cmake_configure.log" >&2; fail "consumer project does not configure"; }
grep -qx "Portability_DIR:PATH=$lib/cmake/Portability" "$work/cmake_build/CMakeCache.txt" ||
  fail "find_package(Portability) did not take the package from $prefix"
"$cmake" --build "$work/cmake_build" >"$work/cmake_build.log" 2>&1 ||
  { cat "$work/cmake_build.log" >&2; fail "consumer project does not build"; }
run_consumer cmake "$work/cmake_build/consumer"

echo "install: every check passed"
