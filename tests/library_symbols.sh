#!/bin/sh
# usage: library_symbols.sh LIBRARY HEADER INTERPOSED
# Fails when the library's defined dynamic symbols differ from the header's exports plus the
# listed poppler replacements.
set -eu
lib=$1 header=$2 interposed=$3
want=$(mktemp) have=$(mktemp)
trap 'rm -f "$want" "$have"' EXIT
{ sed -n 's/^VELQUIN_API .*VELQUIN_CALL \([A-Za-z0-9_]*\)(.*/\1/p' "$header"; grep -v '^#' "$interposed"; } | sort -u >"$want"
nm -D --defined-only "$lib" | awk '{print $NF}' | grep -v '^VELQUIN_\|^VERS_\|^_init$\|^_fini$' | sed 's/@.*//' | sort -u >"$have"
if ! diff -u "$want" "$have"; then
  echo "libvelquin.so exports differ from include/velquin.h (+ cmake/interposed.txt)" >&2
  exit 1
fi
