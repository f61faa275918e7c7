#!/bin/sh
# Races the image exports against pdftoppm on a generated document at 150 dpi: pages per
# second of both (best of RUNS alternating runs), their ratio, bytes written per page and
# peak memory, for PNG, JPEG and TIFF; then the peak memory of multi-page TIFF runs of 5 and
# 500 pages.
# usage: bench/image_race.sh [BUILD_DIR [PAGES [RUNS]]]   (default: build, 120 pages, 3 runs)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
pages=${2:-120}
runs=${3:-3}
cli=$build/bin/velquin
gen=$build/bin/bench_image_document
[ -x "$cli" ] && [ -x "$gen" ] || { echo "build first: scripts/build.sh $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/doc.pdf" "$pages"

# run NAME COMMAND...: wall seconds, peak resident kilobytes and bytes written into $work/NAME
run() {
  name=$1; shift
  rm -rf "$work/$name"; mkdir -p "$work/$name"
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
  set -- $(cat "$work/time")
  bytes=$(du -sb "$work/$name" | cut -f1)
  echo "$1 $2 $bytes"
}

best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }
most() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > a ? b : a) }'; }

printf '%-5s %-9s %9s %8s %12s %10s\n' format tool pages/s ratio bytes/page peak-MiB
for fmt in png jpg tif; do
  case $fmt in
    png) ours="$cli png $work/doc.pdf $work/ours --dpi 150"
         peer="pdftoppm -r 150 -cropbox -png $work/doc.pdf $work/peer/p" ;;
    jpg) ours="$cli jpg $work/doc.pdf $work/ours --dpi 150 --quality 75"
         peer="pdftoppm -r 150 -cropbox -jpeg -jpegopt quality=75 $work/doc.pdf $work/peer/p" ;;
    tif) ours="$cli tif $work/doc.pdf $work/ours --dpi 150 --compression 5"
         peer="pdftoppm -r 150 -cropbox -tiff -tiffcompression lzw $work/doc.pdf $work/peer/p" ;;
  esac
  o_t=999999 p_t=999999 o_m=0 p_m=0
  i=0
  while [ $i -lt "$runs" ]; do
    i=$((i + 1))
    set -- $(run ours $ours); o_t=$(best "$o_t" "$1"); o_m=$(most "$o_m" "$2"); o_b=$3
    set -- $(run peer $peer); p_t=$(best "$p_t" "$1"); p_m=$(most "$p_m" "$2"); p_b=$3
  done
  awk -v f=$fmt -v n="$pages" -v ot="$o_t" -v om="$o_m" -v ob="$o_b" -v pt="$p_t" -v pm="$p_m" -v pb="$p_b" 'BEGIN {
    printf "%-5s %-9s %9.1f %8.2f %12d %10.1f\n", f, "velquin", n / ot, pt / ot, ob / n, om / 1024
    printf "%-5s %-9s %9.1f %8s %12d %10.1f\n", f, "pdftoppm", n / pt, "", pb / n, pm / 1024 }'
done

echo
echo "multi-page TIFF (LZW, 150 dpi), peak memory by page count:"
"$gen" "$work/long.pdf" 500
for n in 5 500; do
  set -- $(run multi "$cli" tif "$work/long.pdf" "$work/multi" --dpi 150 --compression 5 --multipage --last $n)
  awk -v n=$n -v t="$1" -v m="$2" -v b="$3" 'BEGIN { printf "  %3d pages: %6.1f s, %7.1f MiB peak, %6.1f MiB file\n", n, t, m / 1024, b / 1048576 }'
done
