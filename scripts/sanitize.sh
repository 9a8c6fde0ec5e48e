#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UndefinedBehaviorSanitizer and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
# LCS_WERROR=ON (or OFF) in the environment turns compiler warnings into errors (or back), as CI
# does for this Debug build as well as for the default one; unset, the build keeps its setting.
werror=()
if [ -n "${LCS_WERROR:-}" ]; then
  werror=(-DLCS_WERROR="$LCS_WERROR")
fi
if [ ! -f build-asan/build.ninja ] ||
  { [ -n "${LCS_WERROR:-}" ] && ! grep -qx "LCS_WERROR:BOOL=$LCS_WERROR" build-asan/CMakeCache.txt; }; then
  cmake --preset asan "${werror[@]}" >/dev/null
fi
cmake --build --preset asan
# Under a real X server libdbus leaks a little at exit; that one leak, by name, is tolerated.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --preset asan
