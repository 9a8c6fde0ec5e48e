#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in its run folder.
#
# The run folder (build/run) holds the program's working directory with its own copy of data/,
# made the first time; it survives rebuilds, so first-run flags and the language choice stay.
# Files missing from an existing run folder are added; existing ones are never overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
mkdir -p build/run
cp -rn data build/run/
cd build/run
exec ../logic-circuit-simulator "$@"
