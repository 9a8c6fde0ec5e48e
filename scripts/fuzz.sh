#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while (default 60 s each).
# Usage: scripts/fuzz.sh [seconds-per-target]
# A crash leaves its input in build-fuzz/crashes/; turn it into a test fixture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
seconds=${1:-60}
# LCS_WERROR=ON (or OFF) in the environment turns compiler warnings into errors (or back), as CI
# does for this clang build; unset, the build keeps its setting.
. scripts/lib/preset.sh
configure_preset fuzz build-fuzz
cmake --build --preset fuzz

seed() {  # target -> seed folder, filled from the test fixtures and data files
  local dir=build-fuzz/corpus/$1
  mkdir -p "$dir"
  shift
  for f in "$@"; do
    [ -f "$f" ] && cp -f "$f" "$dir/$(echo "$f" | tr '/ ' '__')"
  done
  echo "$dir"
}

seed_prefixed() {  # target, first byte (in octal) -> seed folder of files behind that byte
  local dir=build-fuzz/corpus/$1 byte=$2
  mkdir -p "$dir"
  shift 2
  for f in "$@"; do
    [ -f "$f" ] && { printf "\\$byte"; cat "$f"; } >"$dir/$byte-$(echo "$f" | tr '/ ' '__')"
  done
  echo "$dir"
}

mkdir -p build-fuzz/crashes
status=0
run() {
  local target=$1 corpus=$2
  echo "== $target: ${seconds}s"
  if ! build-fuzz/fuzz/$target "$corpus" -max_total_time="$seconds" -max_len=65536 \
      -artifact_prefix=build-fuzz/crashes/$target- -print_final_stats=1 2>build-fuzz/$target.log; then
    echo "$target FAILED; see build-fuzz/$target.log and build-fuzz/crashes/" >&2
    tail -40 build-fuzz/$target.log >&2
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" build-fuzz/$target.log || true
}

shopt -s nullglob globstar
run circuit_file_fuzzer "$(seed circuit_file_fuzzer tests/fixtures/**/*.txt)"
run text_file_fuzzer "$(seed text_file_fuzzer data/language/*.txt data/system/*.txt)"
run circuit_pipeline_fuzzer "$(seed circuit_pipeline_fuzzer tests/fixtures/**/*.txt)"
if [ -x build-fuzz/fuzz/netlist_pipeline_fuzzer ]; then
  run netlist_pipeline_fuzzer "$(seed netlist_pipeline_fuzzer tests/fixtures/**/*.bench circuits/iscas85/c17.bench)"
fi
if [ -x build-fuzz/fuzz/bench_import_fuzzer ]; then
  run bench_import_fuzzer "$(seed bench_import_fuzzer tests/fixtures/**/*.bench circuits/iscas85/c17.bench)"
fi
if [ -x build-fuzz/fuzz/netlist_formats_fuzzer ]; then
  # Byte 1: AIGER, 0: BLIF; 2 more: latches cut.
  seed_prefixed netlist_formats_fuzzer 001 tests/fixtures/netlists/*.aa[gi] circuits/epfl/ctrl.aig \
    circuits/epfl/int2float.aig >/dev/null
  seed_prefixed netlist_formats_fuzzer 003 tests/fixtures/netlists/*.aa[gi] >/dev/null
  # The small BLIF files only: a large seed slows every run.
  blif=(tests/fixtures/netlists/{c17,cover,toggle}.blif)
  seed_prefixed netlist_formats_fuzzer 000 "${blif[@]}" >/dev/null
  run netlist_formats_fuzzer "$(seed_prefixed netlist_formats_fuzzer 002 "${blif[@]}")"
fi
echo "== fuzz summary (${seconds}s each): executions per target"
for log in build-fuzz/*_fuzzer.log; do
  name=$(basename "$log" .log)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$name: ${runs:-none}"
done
exit $status
