#!/bin/sh
# usage: install_test.sh BUILD_DIR SOURCE_DIR [EXTRA_CFLAGS]
# Installs the build into a fresh prefix, then builds and runs, against that prefix only, the
# README's C example as printed (once through pkg-config, once as a CMake project with
# find_package) and a C program that drives the RTF writer's exports; checks the installed
# layout and that every place that reports the version agrees.
set -eu
build=$1 source=$2 cflags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install failed"; }

pc=$(find "$prefix" -name velquin.pc)
[ -n "$pc" ] || fail "no velquin.pc"
libdir=$(dirname "$(dirname "$pc")")
[ -f "$libdir/libvelquin.so.0" ] && [ -L "$libdir/libvelquin.so.0" ] && [ -L "$libdir/libvelquin.so" ] ||
  fail "libvelquin.so and its soname links are not in $libdir"
[ "$(readlink "$libdir/libvelquin.so")" = libvelquin.so.0 ] || fail "libvelquin.so does not lead to the soname"
objdump -p "$libdir/libvelquin.so.0" | grep -q 'SONAME *libvelquin.so.0$' || fail "the library's soname is not libvelquin.so.0"
for f in bin/velquin share/man/man1/velquin.1 include/velquin/velquin.h include/velquin/velquin_version.h \
  include/velquin/rtfwriter/rtf_model.h; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ -n "$(find "$prefix" -name launcher -type f -perm -u+x)" ] || fail "the launcher is not installed"

export PKG_CONFIG_PATH="$libdir/pkgconfig" LD_LIBRARY_PATH="$libdir"
[ "$(pkg-config --libs-only-l velquin | xargs)" = "-lvelquin" ] || fail "velquin.pc links more than -lvelquin: $(pkg-config --libs velquin)"

# The README's C example, exactly as printed.
awk '/^## Calling it from C/ { s = 1 } s && /^```c$/ { c = 1; next } c && /^```$/ { exit } c' "$source/README.md" >"$work/example.c"
[ -s "$work/example.c" ] || fail "no C example in README.md"
sample=$source/samples/sample.pdf
expected="$(pdfinfo "$sample" | sed -n 's/^Pages: *//p') pages"

# shellcheck disable=SC2046 # pkg-config's words are meant to split
cc -std=c99 -Wall -Wextra -Werror $cflags "$work/example.c" $(pkg-config --cflags --libs velquin) -o "$work/example_pc" ||
  fail "the README example does not build through pkg-config"
[ "$("$work/example_pc" "$sample")" = "$expected" ] || fail "the pkg-config build printed '$("$work/example_pc" "$sample")', pdfinfo says '$expected'"

cmake -S "$source/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLE_SOURCE="$work/example.c" -DCMAKE_C_FLAGS="$cflags" >"$work/consumer.log" 2>&1 &&
  cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log" >&2; fail "the README example does not build with find_package"; }
[ "$("$work/consumer/example" "$sample")" = "$expected" ] || fail "the find_package build printed something else than '$expected'"

# The RTF writer's exports, called from C, write a document.
# shellcheck disable=SC2046
cc -std=c11 -pedantic-errors -Wall -Wextra -Werror $cflags "$source/tests/install/rtf_writer_example.c" \
  $(pkg-config --cflags --libs velquin) -o "$work/rtf_example" || fail "the RTF writer's headers do not build"
"$work/rtf_example" "$work/out.rtf" || fail "the RTF writer's exports failed"
head -c 5 "$work/out.rtf" | grep -q '^{\\rtf' || fail "the RTF writer wrote no RTF"
grep -q 'Hello from C' "$work/out.rtf" || fail "the RTF document lacks its text"

# One version everywhere: the header, the tool, the pkg-config file and the CMake package.
printf '#include <stdio.h>\n#include <velquin.h>\nint main(void) { printf("%%d.%%d.%%d %%s\\n", VELQUIN_VERSION_MAJOR, VELQUIN_VERSION_MINOR, VELQUIN_VERSION_PATCH, VELQUIN_VERSION_STRING); return 0; }\n' >"$work/version.c"
# shellcheck disable=SC2046
cc $cflags "$work/version.c" $(pkg-config --cflags --libs velquin) -o "$work/version"
set -- $("$work/version")
[ "$1" = "$2" ] || fail "the header's version numbers ($1) and string ($2) differ"
version=$1
[ "$(pkg-config --modversion velquin)" = "$version" ] || fail "velquin.pc says $(pkg-config --modversion velquin), the header $version"
# The tool finds its library without help.
tool_version=$(env -u LD_LIBRARY_PATH "$prefix/bin/velquin" --version)
[ "$tool_version" = "velquin $version" ] || fail "velquin --version says '$tool_version', the header $version"
grep -q "set(PACKAGE_VERSION \"$version\")" "$(find "$prefix" -name velquinConfigVersion.cmake)" || fail "the CMake package has another version"
grep -q "\"velquin $version\"" "$prefix/share/man/man1/velquin.1" || fail "the manual page names another version"
echo "install test: $prefix held everything; version $version"
