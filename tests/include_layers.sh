#!/bin/sh
# usage: include_layers.sh SOURCE_DIR
# Fails when a folder includes a header of a folder above it. The layers, highest first; a
# folder may include its own layer's folders and those below.
set -eu
cd "$1"
layers="tools launcher
engine/api
engine/devices
engine/poppler_replacements engine/settings engine/temp_files
pubsec
rtfwriter
imaging
platform"
above="" status=0
echo "$layers" | {
  while read -r layer; do
    for folder in $layer; do
      [ -d "$folder" ] || continue
      for up in $above; do
        if grep -rn --include='*.c' --include='*.cc' --include='*.h' "^#include \"$up/" "$folder"; then
          echo "$folder includes $up, a layer above it" >&2
          status=1
        fi
      done
    done
    above="$above $layer"
  done
  exit $status
}
