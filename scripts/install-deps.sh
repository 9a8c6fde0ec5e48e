#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Runs apt-get as root, or through sudo.
#
#   scripts/install-deps.sh          what building and running the program and circuit-tool need
#                                    (the start command)
#   scripts/install-deps.sh --test   that, and what the tests, the benchmark, the fuzzers and the
#                                    package need (the test command)
set -euo pipefail

# Building and running: compilers, Qt, the SAT solver circuit-tool is built with, the fonts the
# program draws with, Qt's translations of its standard dialogs and xdg-open for the Web button.
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  libcadical-dev
  fonts-noto-color-emoji fonts-dejavu-core
  fonts-droid-fallback  # CJK glyphs, for the Japanese texts
  xdg-utils
)

# Only the test command: test and benchmark libraries, clang for the fuzzers, the real-window
# tools, the Verilog tools the exported modules are checked with, and the package's checkers.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-utils
  iverilog yosys verilator
  dpkg-dev file lintian desktop-file-utils
)

packages=("${run_packages[@]}")
case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
"${SUDO[@]}" apt-get update -qq
# Recommended packages stay on: the fuzzer runtime comes with them.
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
