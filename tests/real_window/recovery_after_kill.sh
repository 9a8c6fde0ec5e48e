#!/usr/bin/env bash
# Real-window test of the recovery file, with programs killed by SIGKILL in the middle of editing:
#
# 1. A user opens a circuit, adds to it and saves it (before.txt); the program is killed. The next start asks
#    to restore it, Yes: the window shows what it showed before the kill, and the circuit saved
#    again (after.txt) equals before.txt.
# 2. A second program starts beside the first on the same data folder: it asks nothing (the first
#    one's file is live), draws a circuit of its own and is killed. A third start offers exactly
#    that circuit, and the first program's recovery file is untouched.
# 3. The first program is killed; the next start asks, No: the canvas is empty as at a first start
#    and the file is kept as data/recovery/previous.txt, byte for byte.
#
#   recovery_after_kill.sh PROGRAM DATA_DIR CIRCUIT_FILE [SHOTS_DIR]
#
# With SHOTS_DIR the screenshots are kept there (start, before, restored, declined).
# A missing tool (Xvfb, xdotool or ImageMagick) is a failure: the test command installs them.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/screen.sh"

program=$(realpath "$1")
data=$2
circuit_file=$3
shots=${4:-}

require_tools Xvfb xdotool import compare convert timeout

pids=()
# The programs are killed outright, and the pictures kept when asked for, before the rest goes.
stop_programs() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  [ -n "$shots" ] && cp "$work"/*.png "$shots"/ 2>/dev/null
  return 0
}
make_work_dir stop_programs
fail() {
  echo "FAIL: $*"
  ls -la "$work/data/recovery" 2>/dev/null
  head -5 "$work"/data/recovery/*.lock 2>/dev/null; echo "programs: ${pids[*]}"
  cat "$work"/program-*.log 2>/dev/null
  exit 1
}

copy_data_past_first_run "$data" "$work"
cp "$circuit_file" "$work/circuit.txt"
recovery=$work/data/recovery

start_xvfb "$work" || fail "Xvfb did not start"

# Starts a program in the work folder as the one the steps below drive (program_pid, window).
launch() {
  start_program "program-$1.log"
  pids+=("$program_pid")
}
# Ctrl+Shift+S: the Save question, Yes, and the file name typed into the save dialog.
save_as() {
  key ctrl+shift+s
  wait_window Confirm
  act key Return
  wait_window "file dialog test"
  act type --delay 20 "$work/$1"
  act key Return
  wait_gone "file dialog test"
  wait_file "$work/$1"
}
# A saved circuit without its button identifiers, which name widgets and may differ.
circuit() { (cd "$work" && sed 's/^button[0-9]*,/id,/' "$1"); }
kill_program() {
  kill -9 "$1"
  wait "$1" 2>/dev/null
}
own_file() { ls "$recovery"/run-"$1"-*.txt 2>/dev/null | head -n 1; }
# recovered SAVED: waits until the running program's recovery file holds the circuit it saved as
# SAVED: the write after its last step is done, however late the machine's load made it. (The
# recovery file ends in "<end>" even where a saved circuit without lines leaves that row out.)
recovered() {
  local file="" saved
  saved=$(circuit "$1" | sed '${/^<end>$/d}')
  for _ in $(seq 400); do
    file=$(own_file "$program_pid")
    [ -n "$file" ] && [ "$(circuit "$file" | sed '${/^<end>$/d}')" = "$saved" ] && return 0
    sleep 0.05
  done
  fail "the recovery file of program $program_pid never held the circuit of $1"
}

# ---- 1. Killed mid-editing, restored with Yes.
launch 1
p1=$program_pid
shot start
click 100 12       # Open, a step like any other: a circuit with lines
wait_window Confirm
act key Return
wait_window Open
act type --delay 20 "$work/circuit.txt"
act key Return
wait_gone Open
click 180 12       # Create
click "$palette_x" "$palette_not"        # the NOT gate in the palette
click 598 398      # a NOT gate at (600, 400)
click "$palette_x" "$palette_lamp"       # the lamp in the palette
click 798 398      # a lamp at (800, 400)
save_as before.txt
shot before
[ "$(differing start before)" != 0 ] || fail "nothing was drawn"
recovered before.txt
file1=$(own_file "$p1")
[ -n "$file1" ] && [ -f "${file1%.txt}.lock" ] || fail "no recovery file and lock of program 1"
kill_program "$p1"

launch 2
p2=$program_pid
wait_window "Restore work"
act key Return
wait_gone "Restore work"
shot restored
[ "$(differing before restored)" = 0 ] || fail "the restored window differs from the one before the kill"
save_as after.txt
[ "$(circuit before.txt)" = "$(circuit after.txt)" ] || fail "the restored circuit differs"
[ ! -e "$file1" ] || fail "the killed program's file is still there after Yes"
file2=$(own_file "$p2")
[ -n "$file2" ] || fail "program 2 keeps no recovery file"

# ---- 2. Two programs on one folder; the second is killed and a third gets exactly its circuit.
cp "$file2" "$work/file2.copy"
launch 3
p3=$program_pid
shown "Restore work" && fail "a live program's file was offered"
click 180 12
click "$palette_x" "$palette_not"
click 798 498      # a NOT gate at (800, 500)
click "$palette_x" "$palette_lamp"
click 998 498      # a lamp at (1000, 500)
save_as third.txt
recovered third.txt
kill_program "$p3"
cmp -s "$file2" "$work/file2.copy" || fail "the live program's file changed"

launch 4
p4=$program_pid
wait_window "Restore work"
act key Return
wait_gone "Restore work"
save_as fourth.txt
[ "$(circuit third.txt)" = "$(circuit fourth.txt)" ] || fail "the third start did not get the killed one's circuit"
cmp -s "$file2" "$work/file2.copy" || fail "the live program's file changed"

# ---- 3. No: nothing restored, the file kept aside.
kill_program "$p2"
launch 5
p5=$program_pid
wait_window "Restore work"
act key Escape
wait_gone "Restore work"
shot declined
[ "$(differing start declined)" = 0 ] || fail "the circuit was restored after No"
cmp -s "$recovery/previous.txt" "$work/file2.copy" || fail "the declined file was not kept aside"
[ ! -e "$file2" ] || fail "the declined file is still offered"

echo "PASS: restored after SIGKILL, two programs kept apart, No kept the file aside on $DISPLAY"
exit 0
