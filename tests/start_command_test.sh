#!/usr/bin/env bash
# The start command as a newcomer sees it: one line saying what it does, then only what matters.
# scripts/start.sh runs in a scratch copy of the tree where the package installer, cmake and the
# program are stand-ins that print what the real ones print (package lists, build lines) and
# record how they were called; so the test checks exactly what reaches the terminal, in seconds.
#
#   start_command_test.sh [SOURCE_DIR]
set -uo pipefail
source_dir=${1:-$(cd "$(dirname "$0")/.." && pwd)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

repo=$scratch/repo
mkdir -p "$repo/scripts" "$repo/data/system" "$scratch/bin"
cp "$source_dir/scripts/start.sh" "$repo/scripts/"
echo "English" >"$repo/data/system/language.txt"
cat >"$repo/scripts/install-deps.sh" <<'STUB'
#!/usr/bin/env bash
echo "Installing missing packages: qt6-base-dev"
echo "Selecting previously unselected package qt6-base-dev."
exit "${STUB_INSTALL_STATUS:-0}"
STUB
cat >"$scratch/bin/cmake" <<'STUB'
#!/usr/bin/env bash
mkdir -p build
if [ "$1" = --preset ]; then
  echo "-- Configuring done"
  touch build/build.ninja
  exit 0
fi
echo "[1/3] Building CXX object CMakeFiles/lcs_app.dir/src/app/startup.cpp.o"
echo "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'"
if [ -n "${STUB_BUILD_FAIL:-}" ]; then
  echo "src/app/startup.cpp:12:3: error: 'x' was not declared in this scope"
  echo "ninja: build stopped: subcommand failed."
  exit 1
fi
mkdir -p build/guide
echo "<p>guide</p>" >build/guide/index.html
cat >build/logic-circuit-simulator <<'PROGRAM'
#!/usr/bin/env bash
echo "program: $* in ${PWD##*/} with ${XDG_RUNTIME_DIR:-no runtime folder}"
[ -n "${XDG_RUNTIME_DIR:-}" ] && stat -c 'mode %a' "$XDG_RUNTIME_DIR"
[ -f data/guide/index.html ] && echo "program: the guide is in its data folder"
exit 0
PROGRAM
chmod +x build/logic-circuit-simulator
STUB
chmod +x "$repo/scripts/install-deps.sh" "$scratch/bin/cmake"

start() {
  (cd "$scratch" && env PATH="$scratch/bin:$PATH" TMPDIR="$scratch" "$@" \
    "$repo/scripts/start.sh" --an-argument) >"$scratch/out" 2>&1
}
runtime=$scratch/runtime-$(id -un)
one_line="Installing what is missing, building and starting the logic circuit simulator (the first time takes a few minutes)..."

# ---- A first start: the one line, then only what the program says.
start env -u XDG_RUNTIME_DIR
status=$?
expected=$(printf '%s\n' "$one_line" \
  "program: --an-argument in run with $runtime" "mode 700" \
  "program: the guide is in its data folder")
[ $status -eq 0 ] || fail "a good start ended with status $status"
[ "$(cat "$scratch/out")" = "$expected" ] ||
  fail "a good start printed:"$'\n'"$(cat "$scratch/out")"$'\n'"instead of:"$'\n'"$expected"

# ---- A second start, in a session with its own runtime folder: that one is kept.
mkdir -p -m 700 "$scratch/session"
start env XDG_RUNTIME_DIR="$scratch/session"
grep -qxF "program: --an-argument in run with $scratch/session" "$scratch/out" ||
  fail "the session's runtime folder was not kept: $(cat "$scratch/out")"

# ---- A failed step: everything it printed, in full, and no program.
for step in build install; do
  rm -rf "$repo/build"
  if [ $step = build ]; then start env STUB_BUILD_FAIL=1; else start env STUB_INSTALL_STATUS=100; fi
  status=$?
  [ $status -ne 0 ] || fail "a failed $step step ended with status 0"
  case $step in
    build) lines=("[1/3] Building CXX object CMakeFiles/lcs_app.dir/src/app/startup.cpp.o"
                  "src/app/startup.cpp:12:3: error: 'x' was not declared in this scope"
                  "ninja: build stopped: subcommand failed.") ;;
    install) lines=("Installing missing packages: qt6-base-dev"
                    "Selecting previously unselected package qt6-base-dev.") ;;
  esac
  for line in "${lines[@]}" "$one_line"; do
    grep -qxF -- "$line" "$scratch/out" || fail "a failed $step step did not show: $line"
  done
  grep -q "this step failed" "$scratch/out" || fail "a failed $step step does not say which step"
  ! grep -q "^program:" "$scratch/out" || fail "the program started after a failed $step step"
done

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "start command: all checks passed"
