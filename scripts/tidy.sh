#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the Qt-free core and circuit-tool, with their headers; a finding
# fails. The compile commands come from a configured (not built) tree of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tidy
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DBUILD_TESTING=OFF -DLCS_BENCH=OFF >/dev/null
fi
# The core's sources as CMakeLists.txt lists them, and every source of circuit-tool.
mapfile -t core < <(sed -n '/^add_library(lcs_core STATIC/,/^)/p' CMakeLists.txt | grep -o 'src/[^ ]*\.cpp')
mapfile -t tool < <(ls tools/circuit-tool/*.cpp)
[ "${#core[@]}" -gt 0 ] || { echo "tidy: no core sources found in CMakeLists.txt"; exit 1; }
run-clang-tidy -p "$build" -quiet -j "${TIDY_JOBS:-3}" "${core[@]}" "${tool[@]}"
