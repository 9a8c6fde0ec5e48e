#!/usr/bin/env bash
# Builds everything (tests and benchmark included) in each build type with each compiler, g++ and
# clang, warnings as errors, and names the builds that fail. CI checks two of these builds (the
# default one and the sanitizer build, both g++); this covers the other four by hand.
#
#   scripts/check-warnings.sh [BUILD_ROOT]
#
# Each build has its folder BUILD_ROOT/COMPILER-TYPE (default build-warnings/gcc-Debug and so on),
# kept for the next run; CMAKE_CXX_COMPILER_LAUNCHER and CMAKE_BUILD_PARALLEL_LEVEL are honoured.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=${1:-build-warnings}
failed=()
for name in gcc clang; do
  compiler=$([ "$name" = gcc ] && echo g++ || echo clang++)
  for type in Debug RelWithDebInfo Release; do
    dir=$root/$name-$type
    if [ ! -f "$dir/build.ninja" ]; then
      cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER="$compiler" \
        -DBUILD_TESTING=ON -DLCS_BENCH=ON -DLCS_WERROR=ON >/dev/null || { failed+=("$dir"); continue; }
    fi
    echo "== $compiler $type ($dir)"
    cmake --build "$dir" -- -k 0 >"$dir/warnings.log" 2>&1 || failed+=("$dir")
    grep -E 'warning:|error:' "$dir/warnings.log" | sort -u
  done
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "check-warnings: these builds failed (see warnings.log in each): ${failed[*]}"
  exit 1
fi
echo "check-warnings: every build is free of warnings"
