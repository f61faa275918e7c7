#!/bin/sh
# usage: scripts/check-format.sh [--fix]: checks (or applies) .clang-format on every C and C++
# source of the tree. The style is Debian 12's clang-format (14); other versions may differ.
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.c' '*.cc' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  echo "$files" | xargs clang-format -i
else
  echo "$files" | xargs clang-format --dry-run --Werror
fi
