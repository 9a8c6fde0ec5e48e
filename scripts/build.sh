#!/usr/bin/env bash
# Configures the default preset with the tests and the benchmark and builds everything.
# LCS_WERROR=ON (or OFF) in the environment turns compiler warnings into errors (or back), as CI
# does; unset, the build keeps its setting.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=()
if [ -n "${LCS_WERROR:-}" ]; then
  werror=(-DLCS_WERROR="$LCS_WERROR")
fi
if [ ! -f build/build.ninja ] || ! grep -q '^BUILD_TESTING:BOOL=ON$' build/CMakeCache.txt ||
  ! grep -q '^LCS_BENCH:BOOL=ON$' build/CMakeCache.txt ||
  { [ -n "${LCS_WERROR:-}" ] && ! grep -qx "LCS_WERROR:BOOL=$LCS_WERROR" build/CMakeCache.txt; }; then
  cmake --preset default -DBUILD_TESTING=ON -DLCS_BENCH=ON "${werror[@]}" >/dev/null
fi
cmake --build --preset default
