#!/usr/bin/env bash
# Real-window test: a student saves with Ctrl+S while building, and goes on where they were. Ctrl+S
# with the NOT gate chosen, with a line half drawn and in run mode leaves the window exactly as it
# was, and the next click places the gate, ends the line on it, or the next key toggles on; the
# Save button still leaves the mode before its question.
#
#   ctrl_s_keeps_mode.sh PROGRAM DATA_DIR
#
# A missing tool (Xvfb, xdotool or ImageMagick) is a failure: the test command installs them.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/screen.sh"

program=$(realpath "$1")
data=$2

require_tools Xvfb xdotool import compare convert timeout

make_work_dir
fail() {
  echo "FAIL: $*"
  cat "$work/program.log"
  exit 1
}

copy_data_past_first_run "$data" "$work"
start_xvfb "$work" || fail "Xvfb did not start"

start_program
settle now

# Ctrl+S once there is a file: it writes the file again without a question (the old copy is
# moved aside first, so the new one is seen to appear).
save_again() {
  mv "$work/kept.txt" "$work/kept.old"
  key ctrl+s
  wait_file "$work/kept.txt"
}
# Fails unless the saved file has a row matching this pattern.
saved() { grep -qE "$1" "$work/kept.txt" || fail "kept.txt has no row like $1: $(cat "$work/kept.txt")"; }

click 180 12       # Create
click "$palette_x" "$palette_not"        # the NOT gate in the palette
shot chosen
# The first Ctrl+S asks as Save does, then shows the save dialog.
key ctrl+s
wait_window Confirm
act key Return
wait_window "file dialog test"
act type --delay 20 "$work/kept.txt"
act key Return
wait_gone "file dialog test"
wait_file "$work/kept.txt"
shot after_first_save
[ "$(differing chosen after_first_save)" = 0 ] || fail "the first Ctrl+S changed the window (Create, NOT chosen)"
click 398 298      # a NOT gate at (400, 300), placed with the tool still chosen
save_again
saved '^button[0-9]+,0,0,0,400,300$'

click "$palette_x" "$palette_line"       # the line tool
click 198 298 3    # a right press: line 1 from the rail at height 300
drag 150 298 298 298
shot drawing
save_again
shot after_save_drawing
[ "$(differing drawing after_save_drawing)" = 0 ] || fail "Ctrl+S changed the window while a line was open"
click 398 298      # the open line ends on the gate's input
save_again
saved '^button[0-9]+,1,0,0,400,300$'

click 350 12       # Run
key 1              # input 1 to 1
shot running
save_again
shot after_save_running
[ "$(differing running after_save_running)" = 0 ] || fail "Ctrl+S changed the window in run mode"
key 1              # still run mode: input 1 back to 0
shot toggled_back
[ "$(differing running toggled_back)" != 0 ] || fail "after Ctrl+S the key 1 no longer toggled input 1"

# The Save button leaves run mode before its question, as it always did; No saves nothing.
click 35 12
wait_window Confirm
act key Escape
wait_gone Confirm
shot after_button
[ "$(differing toggled_back after_button)" != 0 ] || fail "the Save button left run mode on"
key 1              # outside run mode the key does nothing
shot after_key
[ "$(differing after_button after_key)" = 0 ] || fail "the Save button left run mode on"
echo "PASS: Ctrl+S kept the tool, the open line and run mode on $DISPLAY; the Save button left the mode"
exit 0
