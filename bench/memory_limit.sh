#!/bin/sh
# Pages under an address-space limit (`ulimit -v`).
# 1. The smallest limit one worker fits in: for each resolution, the lowest limit (to 1 per cent)
#    at which VELQUIN_WORKERS=1 writes every page of DOCUMENT to JPEG; then the default workers
#    under that limit, which must write every page too (or name each page they leave out).
#    Prints the limit, the resolution, the workers, the pages written, the exit status and the
#    peak resident memory.
# 2. Large pages: the PNG export of the first 8 pages at 1000 dpi with `ulimit -v 3000000` on 1
#    and 8 workers, and how long each takes.
# usage: bench/memory_limit.sh [BUILD_DIR] DOCUMENT.pdf   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=build
case ${1:-} in *.pdf) ;; *) build=${1:-build}; shift ;; esac
cli=$build/bin/velquin
[ -x "$cli" ] || { echo "build first: scripts/build.sh $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=$(pdfinfo "$1" | awk '/^Pages:/ { print $2 }')

# run LIMIT_KIB WORKERS DPI: sets $written, $status and $peak (KiB); the tool's messages in $work/err.
run() {
  rm -rf "$work/out"
  status=0
  (ulimit -v "$1"; VELQUIN_WORKERS=$2 /usr/bin/time -f %M -o "$work/peak" "$cli" jpg "$DOC" "$work/out" --dpi "$3" \
    >/dev/null 2>"$work/err") || status=$?
  written=$(find "$work/out" -name '*.jpg' -size +2k 2>/dev/null | wc -l)
  peak=$(tail -n 1 "$work/peak" 2>/dev/null || echo "?")
}
DOC=$1

echo "limit KiB | dpi | workers | pages written of $pages | exit | peak RSS KiB"
for dpi in 150 600; do
  low=10000 high=4000000
  while [ $((high - low)) -gt $((high / 100)) ]; do
    mid=$(((low + high) / 2))
    run "$mid" 1 "$dpi"
    if [ "$status" -eq 0 ] && [ "$written" -eq "$pages" ]; then high=$mid; else low=$mid; fi
  done
  # At the edge, whether the writer has let go of the last page yet can decide: a limit one
  # worker fits in is one it fits in twice running.
  run "$high" 1 "$dpi"
  while [ "$status" -ne 0 ] || [ "$written" -ne "$pages" ]; do
    high=$((high + high / 100))
    run "$high" 1 "$dpi"
  done
  for workers in 1 default; do
    if [ "$workers" = default ]; then w=$(nproc); else w=1; fi
    run "$high" "$w" "$dpi"
    echo "$high | $dpi | $workers | $written | $status | $peak"
    grep -v '^Out of memory$' "$work/err" | sed 's/^/    /' || true
  done
done

for workers in 1 8; do
  mkdir -p "$work/$workers"
  start=$(date +%s.%N)
  (ulimit -v 3000000; VELQUIN_WORKERS=$workers "$cli" png "$DOC" "$work/$workers" --dpi 1000 --last 8 >/dev/null 2>&1) || true
  end=$(date +%s.%N)
  echo "1000 dpi, 3000000 KiB, $workers workers: $(ls "$work/$workers" | wc -l) pages written in $(echo "$end - $start" | bc) s"
done
