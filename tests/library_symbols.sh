#!/bin/sh
# usage: library_symbols.sh LIBRARY INTERPOSED HEADER...
# Fails when the library's defined dynamic symbols differ from what the headers declare
# VELQUIN_API plus the listed poppler replacements.
set -eu
lib=$1 interposed=$2
shift 2
want=$(mktemp) have=$(mktemp)
trap 'rm -f "$want" "$have"' EXIT
{ sed -n 's/^VELQUIN_API [^(]*[^A-Za-z0-9_]\([A-Za-z0-9_][A-Za-z0-9_]*\)[[(].*/\1/p' "$@"; grep -v '^#' "$interposed"; } | sort -u >"$want"
nm -D --defined-only "$lib" | awk '{print $NF}' | grep -v '^VELQUIN_\|^VERS_\|^_init$\|^_fini$' | sed 's/@.*//' | sort -u >"$have"
if ! diff -u "$want" "$have"; then
  echo "libvelquin.so exports differ from the public headers (+ engine/poppler_replacements/replaced_functions.h)" >&2
  exit 1
fi
