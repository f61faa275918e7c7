#!/bin/sh
# Configuring against a poppler of another version than the engine's redefinitions are written
# for stops with a message naming both versions.
# usage: poppler_version.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if PKG_CONFIG_PATH="$src/tests/fixtures/other_poppler" PKG_CONFIG_LIBDIR="$src/tests/fixtures/other_poppler" \
  cmake -S "$src" -B "$work" -DVELQUIN_TESTS=OFF >"$work/log" 2>&1; then
  echo "configured against poppler 23.01" >&2
  exit 1
fi
grep -q "written for poppler 22.12 and found poppler 23.01.0" "$work/log" || { cat "$work/log" >&2; exit 1; }
