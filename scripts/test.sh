#!/usr/bin/env bash
# Installs everything the tests need, builds everything, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/build.sh
ctest --preset default
