#!/usr/bin/env bash
# Configures the default preset with the tests and the benchmark and builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ] || ! grep -q '^BUILD_TESTING:BOOL=ON$' build/CMakeCache.txt ||
  ! grep -q '^LCS_BENCH:BOOL=ON$' build/CMakeCache.txt; then
  cmake --preset default -DBUILD_TESTING=ON -DLCS_BENCH=ON >/dev/null
fi
cmake --build --preset default
