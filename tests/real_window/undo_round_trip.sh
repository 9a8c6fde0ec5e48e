#!/usr/bin/env bash
# Real-window test: a user places a gate and a lamp, wires them, erases a line and opens a file,
# then presses Ctrl+Z until the canvas is as empty as at start-up, and Ctrl+Y and Ctrl+Shift+Z
# until the window shows again exactly what it showed before the first Ctrl+Z.
#
#   undo_round_trip.sh PROGRAM DATA_DIR CIRCUIT_FILE [SHOTS_DIR]
#
# With SHOTS_DIR the screenshots at both ends are kept there as g-undone.png and g-redone.png.
# A missing tool (Xvfb, xdotool or ImageMagick) is a failure: the test command installs them.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/screen.sh"

program=$(realpath "$1")
data=$2
circuit=$3
shots=${4:-}

require_tools Xvfb xdotool import compare convert timeout

make_work_dir
fail() {
  echo "FAIL: $*"
  [ -n "$shots" ] && import -window root "$shots/g-failed.png"
  cat "$work/program.log"
  exit 1
}

copy_data_past_first_run "$data" "$work"
cp "$circuit" "$work/circuit.txt"

start_xvfb "$work" || fail "Xvfb did not start"

start_program
settle now

answer_yes() {
  wait_window "$1"
  act key Return
  wait_gone "$1"
}
keys() {
  local n=$1
  shift
  for _ in $(seq "$n"); do key "$@"; done
}

shot start

click 180 12       # Create
click "$palette_x" "$palette_not"        # the NOT gate in the palette
click 398 298      # a NOT gate at (400, 300)
click "$palette_x" "$palette_line"       # the line tool
click 198 298 3    # a right press: line 1 from the rail at height 300
drag 150 298 298 298
click 398 298      # into the gate
click "$palette_x" "$palette_lamp"       # the lamp in the palette
click 598 298      # a lamp at (600, 300)
click "$palette_x" "$palette_line"
click 398 298      # a line at the gate's output
answer_yes Confirm
drag 450 298 498 298
click 598 298      # into the lamp
click 250 12       # Erase
click 248 298      # line 1
answer_yes "Erase line"
click 100 12       # Open
answer_yes Confirm
wait_window Open
act type --delay 20 "$work/circuit.txt"
act key Return
wait_gone Open
shot before_undo
[ "$(differing start before_undo)" != 0 ] || fail "the circuit was not opened"

keys 14 ctrl+z     # ten steps, and four presses more that change nothing
shot undone
# The toolbar's Run label differs from start-up's; the canvas must not.
[ "$(differing start undone 1300x630+0+30)" = 0 ] || fail "undo did not come back to the empty canvas"

keys 7 ctrl+y
keys 7 ctrl+shift+z
shot redone
[ "$(differing before_undo redone)" = 0 ] || fail "redo did not come back to the same window"

if [ -n "$shots" ]; then
  cp "$work/undone.png" "$shots/g-undone.png"
  cp "$work/redone.png" "$shots/g-redone.png"
fi
echo "PASS: undone to the empty canvas and redone to the same window on $DISPLAY"
exit 0
