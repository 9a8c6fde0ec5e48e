#!/usr/bin/env bash
# Installs what building and running need, builds the program and circuit-tool (not the tests),
# and starts the program in its run folder.
#
# It says in one line what it does; the steps' own output is kept aside and shown in full only
# when a step fails. What the program itself prints comes through.
#
# The run folder (build/run) holds the program's working directory with its own copy of data/,
# made the first time; it survives rebuilds, so first-run flags and the language choice stay.
# Files missing from an existing run folder are added; existing ones are never overwritten, apart
# from the user guide's pages and pictures, which the build makes.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Installing what is missing, building and starting the logic circuit simulator (the first" \
  "time takes a few minutes)..."
log=$(mktemp)
# Runs a step with its output kept aside; a failed step shows it whole and ends the start.
quietly() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "scripts/start.sh: this step failed: $*" >&2
    rm -f "$log"
    exit 1
  fi
}
quietly scripts/install-deps.sh
# A first configuration leaves the tests and the benchmark out; scripts/test.sh turns them on in
# the same build folder.
if [ ! -f build/build.ninja ]; then
  quietly cmake --preset default -DBUILD_TESTING=OFF -DLCS_BENCH=OFF
fi
quietly cmake --build --preset default --target logic-circuit-simulator circuit-tool lcs_guide
mkdir -p build/run/data/guide
cp -rn data build/run/
cp -rf build/guide/. build/run/data/guide/
rm -f "$log"
# Outside a desktop session (a console, a container) there is no runtime folder; Qt would pick
# this same one and say so on every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/runtime-$(id -un)
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi
cd build/run
exec ../logic-circuit-simulator "$@"
