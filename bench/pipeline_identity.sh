#!/bin/sh
# Checks that the exports write the same bytes whatever the number of page workers, on real
# documents: PNG, JPEG, multi-page TIFF and GIF of the first PAGES pages and the text of every
# page, with VELQUIN_WORKERS=1, 2 and the default, compared file by file.
# usage: bench/pipeline_identity.sh [BUILD_DIR [PAGES]] DOCUMENT.pdf...   (default: build, 12)
set -eu
cd "$(dirname "$0")/.."
build=build pages=12
case ${1:-} in *.pdf) ;; *) build=${1:-build}; shift ;; esac
case ${1:-} in *.pdf) ;; *) pages=${1:-12}; shift ;; esac
cli=$build/bin/velquin
[ -x "$cli" ] || { echo "build first: scripts/build.sh $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for pdf in "$@"; do
  name=$(basename "$pdf" .pdf)
  for workers in 1 2 default; do
    out=$work/$name-$workers
    mkdir -p "$out/png" "$out/jpg" "$out/tif" "$out/gif"
    if [ "$workers" = default ]; then unset VELQUIN_WORKERS; else export VELQUIN_WORKERS=$workers; fi
    "$cli" png "$pdf" "$out/png" --dpi 100 --last "$pages" >/dev/null
    "$cli" jpg "$pdf" "$out/jpg" --dpi 100 --last "$pages" >/dev/null
    "$cli" tif "$pdf" "$out/tif" --dpi 100 --last "$pages" --multipage --compression 5 >/dev/null
    "$cli" gif "$pdf" "$out/gif" --dpi 72 --last "$pages" >/dev/null
    "$cli" txt "$pdf" "$out/all.txt" >/dev/null
  done
  unset VELQUIN_WORKERS
  for workers in 2 default; do
    if diff -r "$work/$name-1" "$work/$name-$workers" >/dev/null; then
      echo "$name: $workers workers write the same $(find "$work/$name-1" -type f | wc -l) files as 1"
    else
      echo "$name: $workers workers write different files"; status=1
    fi
  done
done
exit $status
