#!/usr/bin/env bash
# Configures the default preset with the tests and the benchmark and builds everything.
# LCS_WERROR=ON (or OFF) in the environment turns compiler warnings into errors (or back), as CI
# does; unset, the build keeps its setting.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/preset.sh
configure_preset default build BUILD_TESTING:BOOL=ON LCS_BENCH:BOOL=ON
cmake --build --preset default
