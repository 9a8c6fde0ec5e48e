#!/usr/bin/env bash
# Installs what building and running need, builds the program and circuit-tool (not the tests),
# and starts the program in its run folder.
#
# The run folder (build/run) holds the program's working directory with its own copy of data/,
# made the first time; it survives rebuilds, so first-run flags and the language choice stay.
# Files missing from an existing run folder are added; existing ones are never overwritten, apart
# from the user guide's pages and pictures, which the build makes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A first configuration leaves the tests and the benchmark out; scripts/test.sh turns them on in
# the same build folder.
if [ ! -f build/build.ninja ]; then
  cmake --preset default -DBUILD_TESTING=OFF -DLCS_BENCH=OFF >/dev/null
fi
cmake --build --preset default --target logic-circuit-simulator circuit-tool lcs_guide
mkdir -p build/run/data/guide
cp -rn data build/run/
cp -rf build/guide/. build/run/data/guide/
cd build/run
exec ../logic-circuit-simulator "$@"
