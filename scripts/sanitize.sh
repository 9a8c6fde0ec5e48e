#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UndefinedBehaviorSanitizer and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
# LCS_WERROR=ON (or OFF) in the environment turns compiler warnings into errors (or back), as CI
# does for this Debug build as well as for the default one; unset, the build keeps its setting.
. scripts/lib/preset.sh
configure_preset asan build-asan
cmake --build --preset asan
# Under a real X server libdbus leaks a little at exit; that one leak, by name, is tolerated.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --preset asan
