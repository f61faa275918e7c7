#!/bin/sh
# Large pages under an address-space limit: the PNG export of the first 8 pages at 1000 dpi
# with `ulimit -v 3000000` writes as many pages with 8 workers as with one (the workers' memory
# budget follows the process's limits), and how long each takes.
# usage: bench/memory_limit.sh [BUILD_DIR] DOCUMENT.pdf   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=build
case ${1:-} in *.pdf) ;; *) build=${1:-build}; shift ;; esac
cli=$build/bin/velquin
[ -x "$cli" ] || { echo "build first: scripts/build.sh $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for workers in 1 8; do
  mkdir -p "$work/$workers"
  start=$(date +%s.%N)
  (ulimit -v 3000000; VELQUIN_WORKERS=$workers "$cli" png "$1" "$work/$workers" --dpi 1000 --last 8 >/dev/null 2>&1) || true
  end=$(date +%s.%N)
  echo "$workers workers: $(ls "$work/$workers" | wc -l) pages written in $(echo "$end - $start" | bc) s"
done
