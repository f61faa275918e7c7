#!/bin/sh
# Installs what is missing, builds, and runs the main job on the bundled sample.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the tool and the library it runs: the tests and benchmarks are left for scripts/build.sh.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target velquin_cli
out=${1:-demo-output}
mkdir -p "$out"
build/bin/velquin pages samples/sample.pdf
build/bin/velquin txt samples/sample.pdf "$out/sample.txt"   # UTF-16LE text of every page
build/bin/velquin png samples/sample.pdf "$out" --dpi 96
build/bin/velquin htm samples/sample.pdf "$out/sample.html"   # positioned HTML, images in Images/
build/bin/velquin rtf samples/sample.pdf "$out/sample.rtf"     # one RTF document
ls -l "$out"
echo "output in $out/"
