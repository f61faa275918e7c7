#!/bin/sh
# usage: scripts/test.sh [BUILD_DIR [CMAKE_ARGS...]]: installs what is missing, builds, runs
# every test (CTest over GoogleTest).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=${1:-build}
scripts/build.sh "$@"
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" ${VELQUIN_CTEST_ARGS:-}
