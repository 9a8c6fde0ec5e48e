#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Runs apt-get as root, or through sudo.
#
#   scripts/install-deps.sh          what building and running the program and circuit-tool need
#                                    (the start command)
#   scripts/install-deps.sh --test   that, and what the tests, the benchmark, the fuzzers and the
#                                    package need (the test command)
set -euo pipefail

# Building and running: compilers, Qt, the SAT solver circuit-tool is built with, the hash map
# the canvas indexes its items with, the hash the close question keeps of the saved circuit
# (xxHash, used from its header), the fonts the program draws with, Qt's translations of its
# standard dialogs and xdg-open for the Web button.
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  libcadical-dev robin-map-dev libxxhash-dev
  fonts-noto-color-emoji fonts-dejavu-core
  # Glyphs of every shipped language: DejaVu for Latin and Cyrillic, Noto CJK for Chinese,
  # Japanese and Korean (Droid's fallback font as a second source of CJK glyphs).
  fonts-noto-cjk fonts-droid-fallback
  xdg-utils
)

# Only the test command: test and benchmark libraries, clang for the fuzzers and clang-tidy, the real-window
# tools (a screen reader's among them), the X DAMAGE library the start-up benchmark watches the
# first frame with, the Verilog tools the exported modules are checked with,
# ABC (the reference for netlists and equivalence), strace (to kill a write at each of its system
# calls) and the package's checkers.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xdotool imagemagick x11-utils twm libxcb-damage0-dev
  # A screen reader's side of the accessibility test: the AT-SPI bus and registry, its Python
  # client and a private D-Bus session.
  at-spi2-core python3-pyatspi dbus-x11
  iverilog yosys verilator
  berkeley-abc
  strace
  dpkg-dev file lintian desktop-file-utils
)

with_tests=0
case "${1:-}" in
  "") ;;
  --test) with_tests=1 ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing_of() {  # the packages among "$@" that are not installed
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing_run < <(missing_of "${run_packages[@]}")
missing_test=()
[ $with_tests = 1 ] && mapfile -t missing_test < <(missing_of "${test_packages[@]}")

if [ ${#missing_run[@]} -eq 0 ] && [ ${#missing_test[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing_run[*]} ${missing_test[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available:" \
    "${missing_run[*]} ${missing_test[*]}" >&2
  exit 1
fi
"${SUDO[@]}" apt-get update -qq
export DEBIAN_FRONTEND=noninteractive
# The start command takes what it names and nothing it merely recommends (a desktop theme with
# GTK, Vulkan drivers, Perl modules): a first start is then a third as many packages.
if [ ${#missing_run[@]} -gt 0 ]; then
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing_run[@]}"
fi
# The test command keeps recommended packages: the fuzzer runtime comes with them.
if [ ${#missing_test[@]} -gt 0 ]; then
  "${SUDO[@]}" apt-get install -y -qq "${missing_test[@]}"
fi
