#!/bin/sh
# Installs what is missing, builds, and runs the main job on the bundled sample.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
out=${1:-demo-output}
mkdir -p "$out"
build/bin/velquin pages samples/sample.pdf
build/bin/velquin txt samples/sample.pdf "$out/sample.txt"   # UTF-16LE text of every page
build/bin/velquin png samples/sample.pdf "$out" --dpi 96
rm -f "$out/sample.html"                                      # HTML files are appended to
build/bin/velquin htm samples/sample.pdf "$out/sample.html"   # positioned HTML, images in Images/
build/bin/velquin rtf samples/sample.pdf "$out/sample.rtf"     # one RTF document
ls -l "$out"
echo "output in $out/"
