#!/usr/bin/env bash
# Configures and builds the default preset. LCS_WERROR=ON (or OFF) in the environment turns
# compiler warnings into errors (or back), as CI does; unset, the build keeps its setting.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=()
if [ -n "${LCS_WERROR:-}" ]; then
  werror=(-DLCS_WERROR="$LCS_WERROR")
fi
if [ ! -f build/build.ninja ] ||
  { [ -n "${LCS_WERROR:-}" ] && ! grep -qx "LCS_WERROR:BOOL=$LCS_WERROR" build/CMakeCache.txt; }; then
  cmake --preset default "${werror[@]}" >/dev/null
fi
cmake --build --preset default
