#!/usr/bin/env bash
# The worked examples of a document, run as a reader types them: every line "$ COMMAND" of its
# fenced blocks runs in one scratch folder, in the order of the document, and what it prints
# (standard output and standard error together) must be the lines that follow it, up to the next
# command or the end of the block. A line "..." stands for any number of lines. The scratch folder
# sees the repository's circuits/, data/ and tests/ folders, as a reader in a checkout does.
#
#   worked_examples.sh DOCUMENT SOURCE_DIR TOOL_DIR
set -uo pipefail
doc=$1 src=$2 tool_dir=$3
[ -f "$doc" ] || { echo "FAIL: $doc is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for d in circuits data tests; do ln -s "$src/$d" "$work/$d"; done

failures=0 commands=0
# matches EXPECTED_FILE ACTUAL_FILE: the actual lines are the expected ones, "..." any run of lines.
matches() {
  awk -v actual="$2" '
    function match_from(i, p,    q) {
      if (i > m) return p > n
      if (e[i] == "...") {
        for (q = p; q <= n + 1; q++) if (match_from(i + 1, q)) return 1
        return 0
      }
      return p <= n && e[i] == a[p] && match_from(i + 1, p + 1)
    }
    BEGIN { n = 0; while ((getline line < actual) > 0) a[++n] = line }
    { e[++m] = $0 }
    END { exit match_from(1, 1) ? 0 : 1 }' "$1"
}

run_one() {  # run_one COMMAND EXPECTED_FILE LINE
  commands=$((commands + 1))
  (cd "$work" && PATH="$tool_dir:$PATH" bash -c "$1") >"$work/.actual" 2>&1
  if ! matches "$2" "$work/.actual"; then
    failures=$((failures + 1))
    echo "FAIL: $doc:$3: \$ $1"
    echo "--- the document shows:"; cat "$2"
    echo "--- it prints:"; cat "$work/.actual"
  fi
}

in_block=0 cmd="" cmd_line=0 row=0
: >"$work/.expected"
while IFS= read -r line || [ -n "$line" ]; do
  row=$((row + 1))
  if [ "${line:0:3}" = '```' ]; then
    if [ $in_block = 1 ] && [ -n "$cmd" ]; then run_one "$cmd" "$work/.expected" "$cmd_line"; fi
    in_block=$((1 - in_block)) cmd=""
    : >"$work/.expected"
    continue
  fi
  [ $in_block = 1 ] || continue
  if [ "${line:0:2}" = '$ ' ]; then
    [ -n "$cmd" ] && run_one "$cmd" "$work/.expected" "$cmd_line"
    cmd=${line:2} cmd_line=$row
    : >"$work/.expected"
  elif [ -n "$cmd" ]; then
    printf '%s\n' "$line" >>"$work/.expected"
  fi
done <"$doc"

[ $commands -gt 0 ] || { echo "FAIL: $doc has no worked examples"; exit 1; }
[ $failures = 0 ] || { echo "$failures of $commands examples of $doc differ from what they print"; exit 1; }
echo "PASS: $commands examples of $doc print what it shows"
