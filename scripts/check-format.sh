#!/usr/bin/env bash
# Checks that every C++ source in the repository is formatted as .clang-format asks; lists the
# files that are not and fails. `scripts/check-format.sh --fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }

mode=(--dry-run --Werror)
if [ "${1:-}" = --fix ]; then
  mode=(-i)
elif [ $# -gt 0 ]; then
  echo "usage: scripts/check-format.sh [--fix]" >&2
  exit 2
fi

# Tracked files only, so build folders and stray files never count; NUL-separated for odd names.
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "no C++ sources found" >&2; exit 1; }

status=0
bad=()
for f in "${files[@]}"; do
  if ! clang-format --style=file "${mode[@]}" "$f" 2>/dev/null; then
    bad+=("$f")
    status=1
  fi
done
if [ $status -ne 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}" >&2
  echo "run scripts/check-format.sh --fix, then review the change" >&2
fi
exit $status
