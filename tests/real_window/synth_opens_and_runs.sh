#!/usr/bin/env bash
# Real-window test: a circuit drawn by `circuit-tool synth` from a truth table opens in the
# program and runs as the table says. The majority table becomes a NAND-only circuit; Open loads
# it, Run starts run mode, and pressing its line buttons lights the lamp's line exactly when two
# of the three inputs are 1.
#
#   synth_opens_and_runs.sh PROGRAM DATA_DIR CIRCUIT_TOOL TABLE
#
# A missing tool (Xvfb, xdotool or ImageMagick) is a failure: the test command installs them.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"

program=$(realpath "$1")
data=$2
tool=$3
table=$4

require_tools Xvfb xdotool import compare convert timeout

make_work_dir
fail() {
  echo "FAIL: $*"
  cat "$work/program.log" 2>/dev/null
  [ -n "${LCS_SHOTS_DIR:-}" ] && [ -f "$work/now.ppm" ] && convert "$work/now.ppm" "$LCS_SHOTS_DIR/synth-failed.png"
  exit 1
}

copy_data_past_first_run "$data" "$work"
"$tool" synth --style nand "$table" -o "$work/synth.txt" >"$work/synth.out" ||
  fail "synth: $(cat "$work/synth.out")"
grep -q "fits the program's window" "$work/synth.out" || fail "not fitted: $(cat "$work/synth.out")"
"$tool" test "$work/synth.txt" "$table" >/dev/null || fail "the drawn circuit fails its table"

# Where the file puts the line buttons and the lamp: "handle,label,x,y" and "handle,line,x,y".
section() { awk -v s="<*$1*>" '$0 == s { on = 1; next } /^<\*/ { on = 0 } on && $0 != "not"' \
  "$work/synth.txt"; }
mapfile -t buttons < <(section lineB_code)
lamp=$(section butH_code | head -n 1)
[ "${#buttons[@]}" -eq 3 ] || fail "expected 3 line buttons, found ${#buttons[@]}"
[ -n "$lamp" ] || fail "no lamp in the drawn circuit"
IFS=, read -r _ _ lamp_x lamp_y <<<"$lamp"

start_xvfb "$work" || fail "Xvfb did not start"
(cd "$work" && exec env QT_QPA_PLATFORM=xcb "$program") >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Logic circuit simulator$' \
  2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no main window"
. "$(dirname "$0")/screen.sh"
settle now

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
others() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | grep -vx "$window"; }
wait_other() {
  for _ in $(seq 500); do
    others | grep -q . && return 0
    sleep 0.01
  done
  fail "no $1 appeared"
}
wait_no_other() {
  for _ in $(seq 500); do
    others | grep -q . || return 0
    sleep 0.01
  done
  fail "the $1 stayed open"
}

click 100 12 # Open: first the question, then the file chooser
wait_other "question"
question=$(others | head -n 1)
xdotool windowfocus --sync "$question" key Return
chooser=""
for _ in $(seq 500); do
  chooser=$(others | grep -vx "$question" | head -n 1)
  [ -n "$chooser" ] && break
  sleep 0.01
done
[ -n "$chooser" ] || fail "no file chooser appeared"
sleep 0.3
xdotool windowfocus --sync "$chooser" type --delay 10 "$work/synth.txt"
xdotool windowfocus --sync "$chooser" key Return
wait_no_other "file chooser"
current "Open"

click 335 12 # Run
current "Run"
# Window points: the canvas lies at (-2, -2). The lamp's line runs into it from the left at its
# height; each input line starts at the rail (x = 100) at its button's height + 2.
lamp_line() { expect_colour "the lamp's line, $1" $((lamp_x - 18)) $((lamp_y - 2)) "$2"; }
press_input() {
  IFS=, read -r _ _ bx by <<<"${buttons[$1]}"
  click "$bx" "$by"
  sleep 0.2
}
input_line() {
  IFS=, read -r _ _ bx by <<<"${buttons[$1]}"
  expect_colour "input line $(($1 + 1)), $2" 103 "$by" "$3"
}
lamp_line "inputs 000" "#00bfff"
press_input 0
current "input 1 pressed"
input_line 0 "after its press" "#dc143c"
lamp_line "inputs 100" "#00bfff"
press_input 1
current "input 2 pressed"
lamp_line "inputs 110" "#dc143c"
press_input 0
current "input 1 pressed again"
lamp_line "inputs 010" "#00bfff"
press_input 2
current "input 3 pressed"
lamp_line "inputs 011" "#dc143c"

echo "PASS: the synthesised majority circuit opened and ran as its table says on $DISPLAY"
exit 0
