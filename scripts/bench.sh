#!/usr/bin/env bash
# Performance figures, from a fresh clone: installs what is missing, builds with optimisation,
# runs circuit-bench offscreen and in a real window (ours beside the evaluation passes done
# literally, one table for both), then measures circuit-tool against its reference tools and the
# program's start-up against a minimal Qt window, and writes all of it as a Markdown report,
# doc/performance.md.
#
#   scripts/bench.sh [circuit-bench options, e.g. --sizes=100,1000 --benchmark_min_time=0.2]
#
# BUILD_DIR (default build-bench) picks the build directory; SKIP_DEPS=1 skips the package check;
# ONLY=bench|window|tool|netlists|startup runs one part (bench: circuit-bench offscreen and in a
# real window, side by side; window: in the real window alone).
# REPORT=FILE writes the report there; a run of every part writes doc/performance.md, a run of one
# part writes no report unless REPORT is set. A run that fails leaves the report as it was.
set -euo pipefail
. "$(dirname "$0")/lib/xvfb.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
iscas=$root/circuits/iscas85
only=${ONLY:-}

# The outer run: runs the figures below as a child, shows them as they come, and turns them into
# the report. Part headings are "# ", a part's own tables and headings "## ", anything else one
# figure a line.
if [ -z "${LCS_BENCH_CHILD:-}" ]; then
  report=${REPORT:-}
  [ -z "$report" ] && [ -z "$only" ] && report=$root/doc/performance.md
  if [ -n "$report" ]; then
    raw=$(mktemp)
    trap 'rm -f "$raw" "$report.tmp"' EXIT
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    started=$(date -u '+%Y-%m-%d %H:%M UTC')
    commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
    [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ] &&
      commit="$commit with uncommitted changes"
    status=0
    LCS_BENCH_CHILD=1 "$0" "$@" | tee "$raw" || status=$?
    [ "$status" -eq 0 ] ||
      { echo "bench.sh: a part failed; $report is left as it was" >&2; exit 1; }
    load_after=$(cut -d' ' -f1-3 /proc/loadavg)
    cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
    mem=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
    os=$(. /etc/os-release 2>/dev/null && echo "$PRETTY_NAME" || uname -s)
    {
      echo "# Performance"
      echo
      echo "Written by \`scripts/bench.sh\` (do not edit by hand: run it again to bring this up to date)."
      echo
      echo "| run | |"
      echo "|---|---|"
      echo "| date | $started |"
      echo "| commit | $commit |"
      echo "| machine | $cpu, $(nproc) processors, $mem; $os, Linux $(uname -r) |"
      echo "| load average (1, 5, 15 min) | $load_before at the start, $load_after at the end |"
      echo "| options | ${*:-none} |"
      echo
      cat <<'TEXT'
Every figure stands beside its reference, measured in the same run on the same machine, and the
ratio between them is the figure to read: the machines are shared, so seconds move with the load
while ratios move far less. References: the program's own algorithms done literally (the
evaluation passes of the tests' reference, every pass painting every line onto an append-only
item list, and Open clearing the old circuit by erasing every line in turn), Icarus Verilog and
Verilator on the exported module, ABC's `cec`, and a minimal Qt window.

- **toggle**: a press on the first input's line button until the frame it asks for is painted.
- **eval**: the line values alone.
- **open**: the Open command opening the same circuit over itself (old circuit cleared, file read
  and checked, buttons built); **open-new**: the first Open in a new program.
- **save**: the Save command (written beside the target and renamed over it).
- **recovery**, **recovery-disk**: the recovery file's copy on the event loop, and its writing.
TEXT
      echo
      awk '
        function out(s) { if (s != "" || last != "") print s; last = s }
        /^##? / { out(""); out("#" $0); out(""); next }
        /^\|/ { if (last != "" && last !~ /^\|/) out(""); out($0); next }
        { if (last ~ /^\|/) out("") }
        /^[[:space:]]*$/ { next }
        /^- / { out($0); next }
        { out("- " $0) }
      ' "$raw"
    } >"$report.tmp"
    mv "$report.tmp" "$report"
    echo "bench.sh: wrote $report" >&2
    exit 0
  fi
fi

[ "${SKIP_DEPS:-0}" = 1 ] || bash "$root/scripts/install-deps.sh" --test
cmake --preset bench -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target circuit-bench circuit-tool logic-circuit-simulator minimal-window \
  first-frame >/dev/null

tool=$build/tools/circuit-tool/circuit-tool
work=$(mktemp -d)
xvfb_pid=""
bus_pid=""
cleanup() {
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Seconds since the epoch with nanoseconds.
now() { date +%s.%N; }
elapsed() { echo "$1 $2" | awk '{ printf "%.3f", $2 - $1 }'; }
secs() {  # secs OUT COMMAND...: wall seconds of the command, its output in OUT
  local out=$1 t0 t1
  shift
  t0=$(now); "$@" >"$out" 2>&1 || true; t1=$(now)
  elapsed "$t0" "$t1"
}
# Google Benchmark's running lines go to the terminal only; circuit-bench's tables, which begin at
# its first heading, to the report as well.
benchmark_tables() { awk '/^## / { t = 1 } { if (t) print; else print > "/dev/stderr" }'; }

# circuit-bench offscreen and in a real window, where toggles and Open paint and flush to an X
# server as users get: one table with both, each with its ratio (ONLY=bench). ONLY=window runs the
# real window alone.
if [ -z "$only" ] || [ "$only" = bench ] || [ "$only" = window ]; then
  if [ "$only" != window ]; then
    QT_QPA_PLATFORM=offscreen "$build/bench/circuit-bench" "$@" | benchmark_tables \
      >"$work/offscreen.md"
  fi
  start_xvfb "$work" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  QT_QPA_PLATFORM=xcb "$build/bench/circuit-bench" "$@" | benchmark_tables >"$work/window.md"
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  echo
  if [ "$only" != window ]; then
    echo "# circuit-bench, offscreen and in a real window (Xvfb, xcb)"
    # The results tables side by side, row by row (workload and figure), with the real window's
    # time over the offscreen one; the other tables of each run follow under their own headings.
    awk -F'|' '
      FNR == 1 { file++ }
      /^## / { main = $0 ~ /^## circuit-bench results/ }
      main && /^\|/ {
        key = $2 "|" $3 "|" $4 "|" $5 "|" $6
        tail = ""; for (i = 7; i < NF; i++) tail = tail "|" $i
        if (file == 1) { order[++rows] = key; first[key] = tail; ours1[key] = $7 + 0 }
        else { second[key] = tail; ours2[key] = $7 + 0 }
        next
      }
      main { next }
      { rest[file] = rest[file] (/^## / ? $0 (file == 1 ? " (offscreen)" : " (real window)") : $0) "\n" }
      END {
        print "## circuit-bench results, offscreen and in a real window (ms per operation; literal" \
          " = the passes done literally)"
        print ""
        for (r = 1; r <= rows; r++) {
          k = order[r]
          if (r == 1) {
            n = split(first[k], h, "|"); t1 = ""; t2 = ""
            for (i = 2; i <= n; i++) { t1 = t1 "| offscreen:" h[i]; t2 = t2 "| real window:" h[i] }
            print "|" k t1 t2 "| real window/offscreen |"
          } else if (r == 2) {
            print "|" k first[k] first[k] "|---:|"
          } else {
            ratio = ours1[k] > 0 && (k in second) ? sprintf(" %.2fx ", ours2[k] / ours1[k]) : " - "
            none = first[k]; gsub(/[^|]+/, " not run ", none)
            print "|" k first[k] (k in second ? second[k] : none) "|" ratio "|"
          }
        }
        printf "%s%s", rest[1], rest[2]
      }' "$work/offscreen.md" "$work/window.md"
  else
    echo "# circuit-bench in a real window (Xvfb, xcb)"
    cat "$work/window.md"
  fi
fi

if [ -z "$only" ] || [ "$only" = tool ]; then
  echo
  echo "# circuit-tool"
  # A balanced XOR tree of 19 gates over 20 inputs: 1,048,576 rows.
  {
    for i in $(seq 0 19); do echo "INPUT(x$i)"; done
    echo "OUTPUT(t19)"
    level=(); for i in $(seq 0 19); do level+=("x$i"); done
    n=0
    while [ ${#level[@]} -gt 1 ]; do
      next=()
      for ((i = 0; i + 1 < ${#level[@]}; i += 2)); do
        n=$((n + 1)); echo "t$n = XOR(${level[i]}, ${level[i + 1]})"; next+=("t$n")
      done
      [ $((${#level[@]} % 2)) -eq 1 ] && next+=("${level[-1]}")
      level=("${next[@]}")
    done
  } >"$work/xor20.bench"
  "$tool" import-bench "$work/xor20.bench" "$work/xor20.txt" >/dev/null
  /usr/bin/time -f "%e %M" -o "$work/table.time" "$tool" table "$work/xor20.txt" >"$work/table.out"
  read -r secs kb <"$work/table.time"
  rows=$(($(wc -l <"$work/table.out") - 1))
  echo "table, 19-gate XOR tree, 20 inputs: $rows rows in ${secs} s, peak RSS $((kb / 1024)) MB" \
    "(goal: under 0.31 s and 50 MB)"

  # c7552 on 3,000 random vectors: circuit-tool eval against Icarus Verilog on the exported module.
  if [ ! -f "$iscas/c7552.bench" ]; then
    echo "eval: $iscas/c7552.bench not found, the comparison with Icarus Verilog is left out"
  else
    "$tool" import-bench "$iscas/c7552.bench" "$work/c7552.txt" >/dev/null
    "$tool" export-verilog --module c7552 "$work/c7552.txt" >"$work/c7552.v"
    ins=$(grep -c '^  input ' "$work/c7552.v")
    outs=$(grep -c '^  output ' "$work/c7552.v")
    awk -v n="$ins" 'BEGIN { srand(7552); for (r = 0; r < 3000; r++) { s = "";
      for (i = 0; i < n; i++) s = s (rand() < 0.5 ? "0" : "1"); print s } }' >"$work/vectors.txt"
    {
      echo "module tb;"
      echo "  reg [$((ins - 1)):0] v; reg [$((ins - 1)):0] mem [0:2999]; wire [$((outs - 1)):0] o;"
      echo "  integer i, f;"
      printf "  c7552 dut ("
      grep '^  input ' "$work/c7552.v" | sed 's/  input \(.*\);/\1/' |
        awk -v n="$ins" '{ printf ".%s(v[%d]), ", $1, n - NR }'
      grep '^  output ' "$work/c7552.v" | sed 's/  output \(.*\);/\1/' |
        awk -v n="$outs" '{ printf "%s.%s(o[%d])", (NR > 1 ? ", " : ""), $1, n - NR }'
      echo ");"
      echo "  initial begin"
      echo "    \$readmemb(\"$work/vectors.txt\", mem); f = \$fopen(\"$work/iverilog.out\");"
      echo "    for (i = 0; i < 3000; i = i + 1) begin v = mem[i]; #1 \$fdisplay(f, \"%b\", o); end"
      echo "    \$fclose(f); \$finish;"
      echo "  end"
      echo "endmodule"
    } >"$work/tb.v"
    t0=$(now)
    iverilog -o "$work/tb.vvp" "$work/c7552.v" "$work/tb.v"
    t1=$(now)
    vvp -n "$work/tb.vvp" >/dev/null
    t2=$(now)
    "$tool" eval "$work/c7552.txt" <"$work/vectors.txt" >"$work/tool.out"
    t3=$(now)
    compile=$(elapsed "$t0" "$t1")
    iv=$(elapsed "$t1" "$t2")
    ours=$(elapsed "$t2" "$t3")
    same=$(cmp -s "$work/iverilog.out" "$work/tool.out" && echo "the same" || echo "DIFFERENT")
    echo "eval, c7552, 3,000 vectors: circuit-tool ${ours} s (reading the file included);" \
      "Icarus Verilog simulation ${iv} s (plus ${compile} s to compile):" \
      "$(echo "$iv $ours" | awk '{ printf "%.1f", $1 / ($2 > 0 ? $2 : 0.001) }')x; outputs $same" \
      "(goal: 20x)"

    # Against Verilator's compiled simulation of the same module (its compile not counted): a C++
    # testbench that reads the vectors and prints the outputs as eval does. Per vector: the time
    # of the 3,000 vectors ten times over less that of none (start-up and reading the circuit),
    # means of 20 runs taken in turn, so that the load of a shared machine falls on both alike.
    {
      echo '#include <cstdio>'
      echo '#include "Vc7552.h"'
      echo 'int main(int argc, char** argv) {'
      echo '  Vc7552 top;'
      echo '  std::FILE* in = std::fopen(argv[1], "r");'
      echo '  std::FILE* out = std::fopen(argv[2], "w");'
      echo '  static char row[65536], o[65536];'
      echo '  while (std::fgets(row, sizeof row, in)) {'
      grep '^  input ' "$work/c7552.v" | sed 's/  input \(.*\);/\1/' |
        awk '{ printf "    top.%s = row[%d] == 0x31;\n", $1, NR - 1 }'
      echo '    top.eval();'
      grep '^  output ' "$work/c7552.v" | sed 's/  output \(.*\);/\1/' |
        awk '{ printf "    o[%d] = top.%s ? 0x31 : 0x30;\n", NR - 1, $1; n = NR }
             END { printf "    o[%d] = 10; o[%d] = 0;\n", n, n + 1 }'
      echo '    std::fputs(o, out);'
      echo '  }'
      echo '  std::fclose(out);'
      echo '}'
    } >"$work/vl_tb.cpp"
    verilator --cc --exe --build -O3 -j 4 --top-module c7552 -Wno-fatal -Wno-lint -Wno-style \
      -Mdir "$work/vl" "$work/c7552.v" "$work/vl_tb.cpp" -CFLAGS -O2 >"$work/verilator.log" 2>&1 ||
      { cat "$work/verilator.log"; exit 1; }
    : >"$work/none.txt"
    for _ in $(seq 10); do cat "$work/vectors.txt"; done >"$work/vectors30k.txt"
    runs=20
    declare -A sum=([vl_all]=0 [vl_none]=0 [t_all]=0 [t_none]=0 [vl_3k]=0 [t_3k]=0)
    timed() {  # timed KEY COMMAND...: adds the command's wall time to sum[KEY]
      local key=$1 t0 t1
      shift
      t0=$(now); "$@"; t1=$(now)
      sum[$key]=$(echo "${sum[$key]} $t0 $t1" | awk '{ print $1 + $3 - $2 }')
    }
    eval_all() { "$tool" eval "$work/c7552.txt" <"$work/vectors30k.txt" >"$work/tool30k.out"; }
    eval_none() { "$tool" eval "$work/c7552.txt" <"$work/none.txt" >"$work/tool0.out"; }
    eval_3k() { "$tool" eval "$work/c7552.txt" <"$work/vectors.txt" >"$work/tool.out"; }
    for _ in $(seq $runs); do
      timed vl_all "$work/vl/Vc7552" "$work/vectors30k.txt" "$work/verilator30k.out"
      timed vl_none "$work/vl/Vc7552" "$work/none.txt" "$work/verilator0.out"
      timed vl_3k "$work/vl/Vc7552" "$work/vectors.txt" "$work/verilator.out"
      timed t_all eval_all
      timed t_none eval_none
      timed t_3k eval_3k
    done
    same=$(cmp -s "$work/verilator.out" "$work/tool.out" && echo "the same" || echo "DIFFERENT")
    echo "${sum[vl_all]} ${sum[vl_none]} ${sum[t_all]} ${sum[t_none]} ${sum[vl_3k]} ${sum[t_3k]}" |
      awk -v runs=$runs -v same="$same" '{
        vl = ($1 - $2) / runs / 30000 * 1e6; us = ($3 - $4) / runs / 30000 * 1e6
        if (us <= 0) us = 0.001
        printf "eval, c7552, per vector (30,000 vectors less none): circuit-tool %.2f us, " \
          "Verilator %.2f us: %.1fx (goal: 5x); 3,000 vectors in all: circuit-tool %.3f s, " \
          "Verilator %.3f s; outputs %s\n", us, vl, vl / us, $6 / runs, $5 / runs, same }'
  fi

  # expr on random functions of 8, 12 and 16 inputs (45% of the vectors 1, 10% don't care), and
  # synth on one of 10 inputs, beside ABC's collapse and sop (an irredundant sum of products read
  # off a BDD) on the same function as a PLA: seconds, and products against ABC's cubes.
  random_function() {  # random_function INPUTS SEED TABLE PLA
    awk -v n="$1" -v seed="$2" -v table="$3" -v pla="$4" 'BEGIN { srand(seed)
      printf ".i %d\n.o 1\n.type fd\n", n > pla
      for (v = 0; v < 2 ^ n; v++) {
        s = ""; x = v
        for (i = 0; i < n; i++) { s = (x % 2) s; x = int(x / 2) }
        r = rand(); o = r < 0.45 ? "1" : r < 0.9 ? "0" : "-"
        print s " | " o > table
        if (o != "0") print s " " o > pla
      }
      print ".e" > pla }'
  }
  abc_sop() {  # abc_sop PLA: "SECONDS CUBES"
    local t0 t1 cubes
    t0=$(now)
    cubes=$(berkeley-abc -c "read_pla $1; collapse; sop; print_stats" 2>/dev/null |
      sed -n 's/.*cube = *\([0-9]*\).*/\1/p')
    t1=$(now)
    echo "$(elapsed "$t0" "$t1") $cubes"
  }
  for n in 8 12 16; do
    random_function "$n" "$n" "$work/f$n.table" "$work/f$n.pla"
    t0=$(now)
    status=0
    "$tool" expr "$work/f$n.table" >"$work/f$n.expr" || status=$?
    [ "$status" -le 3 ] && [ "$status" -ne 1 ] && [ "$status" -ne 2 ] || exit 1
    t1=$(now)
    products=$(($(tr -cd '+' <"$work/f$n.expr" | wc -c) + 1))
    kind=$([ "$status" -eq 0 ] && echo "exact" || echo "heuristic after the 2 s search")
    read -r abc_secs abc_cubes <<<"$(abc_sop "$work/f$n.pla")"
    echo "expr, random function of $n inputs: circuit-tool $(elapsed "$t0" "$t1") s, $products" \
      "products ($kind); ABC collapse+sop ${abc_secs} s, $abc_cubes cubes:" \
      "$(awk -v a="$products" -v b="$abc_cubes" 'BEGIN { printf "%.2f", a / b }')x the products"
  done
  random_function 10 10 "$work/f10.table" "$work/f10.pla"
  t0=$(now)
  "$tool" synth "$work/f10.table" -o "$work/f10.txt" >"$work/synth.out"
  t1=$(now)
  gates=$(sed -n 's/.*input lines, \([0-9]*\) gates.*/\1/p' "$work/synth.out")
  read -r abc_secs abc_cubes <<<"$(abc_sop "$work/f10.pla")"
  echo "synth, random table of 10 inputs: circuit-tool $(elapsed "$t0" "$t1") s for $gates gates" \
    "drawn and written; ABC collapse+sop ${abc_secs} s for $abc_cubes cubes:" \
    "$(awk -v a="$(elapsed "$t0" "$t1")" -v b="$abc_secs" 'BEGIN { printf "%.2f", a / b }')x the time"

  # Grading a class: grade in one process across all cores, beside the shell loop around test
  # (or equiv) that grading was before it. The verdicts must agree.
  grade_beside_loop() {  # grade_beside_loop TITLE GOAL CLASS GRADE_OPTION REFERENCE LOOP_COMMAND
    local title=$1 goal=$2 class=$3 option=$4 reference=$5 command=$6 ours loop t0 t1 f passed=0
    ours=$(secs "$class.grade" "$tool" grade "$option" "$reference" "$class")
    t0=$(now)
    for f in "$class"/*.txt; do
      "$tool" "$command" "$f" "$reference" >/dev/null && passed=$((passed + 1))
    done
    t1=$(now)
    loop=$(elapsed "$t0" "$t1")
    echo "grade, $title: ${ours} s; a shell loop of $command ${loop} s:" \
      "$(echo "$loop $ours" | awk '{ printf "%.1f", $1 / ($2 > 0 ? $2 : 0.001) }')x;" \
      "grade: $(tail -n 1 "$class.grade"), the loop: ${passed} passed (goal: $goal)"
  }
  mkdir -p "$work/class"
  for i in $(seq -w 1 1000); do cp "$root/data/examples/04-half-adder.txt" "$work/class/s$i.txt"; done
  grade_beside_loop "1,000 half adders against a table" "under 0.5 s" "$work/class" \
    --table "$root/data/examples/04-half-adder.table" test

  if [ ! -f "$iscas/c880.bench" ]; then
    echo "grade: $iscas/c880.bench not found, the reference workload is left out"
  else
    "$tool" import-bench "$iscas/c880.bench" "$work/c880.txt" >/dev/null
    mkdir -p "$work/c880-class"
    for i in $(seq -w 1 100); do cp "$work/c880.txt" "$work/c880-class/s$i.txt"; done
    grade_beside_loop "100 copies of c880 against its netlist" "under 2 s" "$work/c880-class" \
      --reference "$iscas/c880.bench" equiv
  fi
fi

# Netlists at scale: equiv beside ABC's cec on every EPFL and ISCAS-85 circuit, each against ABC's
# optimised copy and against a one-gate mutant; and what a netlist gate costs in memory.
if [ -z "$only" ] || [ "$only" = netlists ]; then
  echo
  echo "# netlists: equiv beside ABC's cec"
  abc=berkeley-abc
  resyn2="balance; rewrite; refactor; balance; rewrite; rewrite -z; balance; refactor -z; rewrite -z; balance"
  limit=${EQUIV_LIMIT:-300}  # seconds either tool may take on one pair
  verdict_ours() { sed -n '1s/^\([a-z]*\).*/\1/p' "$1"; }
  verdict_abc() {
    if grep -q "Networks are equivalent" "$1"; then echo equivalent
    elif grep -q "NOT EQUIVALENT" "$1"; then echo different
    else echo undecided; fi
  }
  echo "## equiv and ABC's cec, side by side (seconds; each tool stops at ${limit} s)"
  echo "| circuit | AND nodes | pair | circuit-tool | ABC cec | ratio | verdicts |"
  echo "|---|---|---|---|---|---|---|"
  circuits=()
  for f in "$root"/circuits/epfl/*.aig; do circuits+=("$f"); done
  for f in "$iscas"/*.bench; do circuits+=("$f"); done
  for f in "${circuits[@]}"; do
    name=$(basename "${f%.*}")
    ext=${f##*.}
    cp "$f" "$work/orig.$ext"
    (cd "$work" && $abc -c "read orig.$ext; strash; write_aiger -s orig.aig; write_bench -l orig.bench; dc2; $resyn2; write_aiger -s opt.aig" >abc.log 2>&1)
    ands=$(head -1 "$work/orig.aig" | awk '{ print $6 }')
    # The mutant: the AND gate in the middle of ABC's .bench made an OR.
    awk '/= AND\(/ { n++ } END { print n }' "$work/orig.bench" >"$work/ands"
    awk -v target=$(( $(cat "$work/ands") / 2 + 1 )) \
      '/= AND\(/ && ++n == target { sub(/= AND\(/, "= OR(") } { print }' \
      "$work/orig.bench" >"$work/mutant.bench"
    for pair in optimised mutant; do
      other=$([ $pair = optimised ] && echo opt.aig || echo mutant.bench)
      ours=$(cd "$work" && secs ours.out timeout $((limit + 10)) "$tool" equiv --timeout "$limit" orig.aig "$other")
      theirs=$(cd "$work" && secs abc.out timeout "$limit" $abc -c "cec orig.aig $other")
      v1=$(verdict_ours "$work/ours.out"); v2=$(verdict_abc "$work/abc.out")
      agree=$([ "$v1" = "$v2" ] && echo "both $v1" || echo "circuit-tool $v1, ABC $v2")
      echo "$name $ands $pair $ours $theirs $agree" | awk '{
        r = $5 > 0 ? $4 / $5 : 0; a = $6; for (i = 7; i <= NF; i++) a = a " " $i
        printf "| %s | %s | %s | %.2f | %.2f | %.2fx | %s |\n", $1, $2, $3, $4, $5, r, a }'
    done
  done
  echo
  echo "Ratio: circuit-tool's time over ABC's (under 1: circuit-tool is faster)."
  # Memory: eval of a netlist that is never drawn, and equiv of it against itself (both copies
  # read and hashed into one graph, which merges them), against the same runs over a netlist of
  # one gate; the difference over the AND nodes read is what a gate costs.
  echo
  echo "## netlists past the drawing limits: eval of one vector, and equiv against itself"
  echo "| netlist | AND nodes | eval (s) | eval peak RSS | bytes per AND node | equiv (s) | equiv peak RSS | bytes per AND node read |"
  echo "|---|---|---|---|---|---|---|---|"
  printf 'aig 2 1 0 1 1\n4\n\002\002' >"$work/one.aig"
  echo 0 | /usr/bin/time -f "%e %M" -o "$work/base.time" "$tool" eval "$work/one.aig" >/dev/null
  read -r _ base_kb <"$work/base.time"
  /usr/bin/time -f "%e %M" -o "$work/base.time" "$tool" equiv "$work/one.aig" "$work/one.aig" \
    >/dev/null
  read -r _ base_equiv_kb <"$work/base.time"
  for name in hyp mem_ctrl div log2; do
    f=$root/circuits/epfl/$name.aig
    read -r _ _ ins _ _ ands < <(head -1 "$f")
    head -c "$ins" /dev/zero | tr '\0' 1 >"$work/vector.txt"; echo >>"$work/vector.txt"
    /usr/bin/time -f "%e %M" -o "$work/eval.time" "$tool" eval "$f" <"$work/vector.txt" >/dev/null
    read -r s kb <"$work/eval.time"
    /usr/bin/time -f "%e %M" -o "$work/equiv.time" "$tool" equiv "$f" "$f" >/dev/null
    read -r es ekb <"$work/equiv.time"
    echo "$name $ands $s $kb $base_kb $es $ekb $base_equiv_kb" | awk '{
      printf "| %s | %d | %.2f | %.0f MB | %.0f | %.2f | %.0f MB | %.0f |\n", $1, $2, $3, $4 / 1024,
        ($4 - $5) * 1024 / $2, $6, $7 / 1024, ($7 - $8) * 1024 / (2 * $2) }'
  done
fi

# Import against a net's fan-out: one net read by F two-input gates (a quarter in each of four
# columns, so that the drawing stays within the coordinates a circuit file may hold), beside the
# same number of gates in the same columns with no net read by more than 8 (the linear
# reference). Growing F tenfold should cost both about tenfold.
if [ -z "$only" ] || [ "$only" = netlists ]; then
  echo
  echo "## import-bench against a net's fan-out"
  echo "| gates | one net read by all (s) | its growth | no net read by more than 8 (s) | its growth | gates' growth |"
  echo "|---|---|---|---|---|---|"
  fanout_netlist() {  # F: net s read by F gates, F/4 in each of the columns 1 to 4
    awk -v f="$1" 'BEGIN {
      print "INPUT(s)"; print "INPUT(x)"
      for (i = 0; i < 4; i++) print "OUTPUT(g" i ")"
      print "c1 = NOT(x)"; print "c2 = NOT(c1)"; print "c3 = NOT(c2)"
      for (i = 0; i < f; i++) print "g" i " = AND(s, " (i % 4 ? "c" i % 4 : "x") ")"
    }'
  }
  spread_netlist() {  # F: F gates in the same columns, each input read by 8 of them
    awk -v f="$1" 'BEGIN {
      for (r = 0; r < f / 8; r++) print "INPUT(x" r ")"
      for (r = 0; r < 4; r++) print "OUTPUT(a" r "_3)"
      for (r = 0; r < f / 8; r++)
        for (k = 0; k < 2; k++) {
          c = k ? "b" r : "a" r
          print c "_0 = NOT(x" r ")"
          for (j = 1; j < 4; j++) print c "_" j " = AND(x" r ", " c "_" j - 1 ")"
        }
    }'
  }
  # 49,996: the most gates that the drawing may hold, less the three that make the columns.
  for f in 5000 20000 49996; do
    fanout_netlist "$f" >"$work/fanout.bench"
    spread_netlist "$f" >"$work/spread.bench"
    fan=$(secs "$work/fanout.out" "$tool" import-bench "$work/fanout.bench" "$work/fanout.txt")
    spread=$(secs "$work/spread.out" "$tool" import-bench "$work/spread.bench" "$work/spread.txt")
    for k in fanout spread; do
      [ -s "$work/$k.txt" ] || { echo "import-bench failed on $k.bench:" >&2; cat "$work/$k.out" >&2; exit 1; }
      rm -f "$work/$k.txt"
    done
    [ -z "${first_import:-}" ] && first_import="$f $fan $spread"
    echo "$f $fan $spread $first_import" | awk '{
      g = $4 > 0 ? $1 / $4 : 0; a = $5 > 0 ? $2 / $5 : 0; b = $6 > 0 ? $3 / $6 : 0
      printf "| %d | %.2f | %.1fx | %.2f | %.1fx | %.1fx |\n", $1, $2, a, $3, b, g }'
  done
  echo
  echo "Growth: against the first row. While import is linear in fan-out, the times grow as the gates do."
fi

if [ -z "$only" ] || [ "$only" = startup ]; then
  runs=${STARTUP_RUNS:-21}
  echo
  echo "# start-up in a real window (Xvfb with a session bus, warm, $runs runs each, taken in turn)"
  cp -r "$root/data" "$work/data"
  printf '1\n1' >"$work/data/system/start.txt"
  start_xvfb "$work" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  # A session bus, as every desktop has: without one, Qt launches a bus of its own while it starts
  # (for accessibility), and that launch, not the program, would be most of what is measured.
  read -r DBUS_SESSION_BUS_ADDRESS bus_pid < <(dbus-daemon --session --fork --print-address=1 \
    --print-pid=1 2>/dev/null | paste -sd' ')
  export DBUS_SESSION_BUS_ADDRESS
  mkdir -m 700 "$work/runtime"
  # frame [--idle-rss] TITLE PROGRAM [ARGUMENT...]: first-frame's figures for one start in $work:
  # seconds from the start to the first frame fully drawn on the X server, processor seconds used
  # by then, peak RSS in kB (and, with --idle-rss, the RSS a second later). Every program is timed
  # by it alike.
  frame() {
    (cd "$work" && env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
      "$build/bench/first-frame" "$@")
  }
  median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / (b > 0 ? b : 0.000001) }'; }
  ours_title='Logic circuit simulator' ours_exe=$build/logic-circuit-simulator
  ref_title='Minimal Qt window' ref_exe=$build/bench/minimal-window
  # The references: the minimal window at its own size (400 by 200) and at the main window's
  # (1300 by 660), whose first fill of three and a half megabytes of pixels is a cost of the size.
  ours=() ours_cpu=() ref=() ref_cpu=() big=() big_cpu=() pairs=() big_pairs=()
  # The first start of each warms the caches and is not counted.
  frame "$ours_title" "$ours_exe" >/dev/null
  frame "$ref_title" "$ref_exe" >/dev/null
  frame "$ref_title" "$ref_exe" 1300 660 >/dev/null
  for _ in $(seq "$runs"); do
    read -r t c _ < <(frame "$ours_title" "$ours_exe")
    read -r t2 c2 _ < <(frame "$ref_title" "$ref_exe")
    read -r t3 c3 _ < <(frame "$ref_title" "$ref_exe" 1300 660)
    [ -n "$t" ] && [ -n "$t2" ] && [ -n "$t3" ] ||
      { echo "bench.sh: a start showed no frame" >&2; exit 1; }
    ours+=("$t") ours_cpu+=("$c") ref+=("$t2") ref_cpu+=("$c2") big+=("$t3") big_cpu+=("$c3")
    # The ratio of each trio started one after the other: the load of the moment falls on all.
    pairs+=("$(ratio "$t" "$t2")") big_pairs+=("$(ratio "$t" "$t3")")
  done
  read -r _ _ peak rss < <(frame --idle-rss "$ours_title" "$ours_exe")
  read -r _ _ ref_peak ref_rss < <(frame --idle-rss "$ref_title" "$ref_exe")
  kill "$bus_pid" 2>/dev/null || true
  bus_pid=""
  to=$(median "${ours[@]}") to_cpu=$(median "${ours_cpu[@]}")
  figure() {  # figure NAME SECONDS CPU PAIRS...: the line for one reference
    local name=$1 t=$2 c=$3
    shift 3
    echo "$to $t $to_cpu $c $(median "$@")" | awk -v name="$name" '{
      printf "start to first frame drawn: median %.1f ms; %s: %.1f ms; ratio %.2fx (median of " \
        "the runs taken together: %.2fx; goal: at most 1.1x); processor time %.1f ms and %.1f ms: " \
        "%.2fx\n", $1 * 1000, name, $2 * 1000, $1 / ($2 > 0 ? $2 : 0.000001), $5, $3 * 1000,
        $4 * 1000, $3 / ($4 > 0 ? $4 : 0.000001) }'
  }
  figure "a minimal Qt window of one label, 400 by 200" "$(median "${ref[@]}")" \
    "$(median "${ref_cpu[@]}")" "${pairs[@]}"
  figure "the same at the main window's size, 1300 by 660" "$(median "${big[@]}")" \
    "$(median "${big_cpu[@]}")" "${big_pairs[@]}"
  echo "$peak $ref_peak $rss $ref_rss" | awk '{
    printf "resident memory at the first frame: %.0f MB; the minimal window: %.0f MB; a second " \
      "later: %.0f MB and %.0f MB (goal: under 50 MB)\n", $1 / 1024, $2 / 1024, $3 / 1024,
      $4 / 1024 }'
  ms() { printf '%s\n' "$@" | awk '{ printf "%s%.0f", (NR > 1 ? " " : ""), $1 * 1000 }'; }
  echo "each run (ms), ours: $(ms "${ours[@]}"); the minimal window: $(ms "${ref[@]}");" \
    "at the main window's size: $(ms "${big[@]}")"
fi
