#!/usr/bin/env bash
# Installs what is missing, builds a release in build-package/ with Debian's hardening flags,
# makes the Debian package with cpack and checks it with lintian.
# The package is left at build-package/logic-circuit-simulator_<version>_<arch>.deb
# (LCS_PACKAGE_BUILD_DIR names another build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LCS_PACKAGE_BUILD_DIR:-build-package}
scripts/install-deps.sh --test

# Debian's standard compiler and linker flags (stack protector, fortify, relro, now).
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"

cmake --preset package -B "$build" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build"
rm -f "$build"/*.deb
# cpack cannot archive the data folder's non-ASCII file names in the POSIX locale.
(cd "$build" && LC_ALL=C.UTF-8 cpack)
deb=$(ls "$build"/*.deb)
lintian --fail-on error "$deb"
echo "Package: $deb"
