#!/usr/bin/env bash
# Real-window test: after every step of typical use, and after every action of a seeded random
# run, the window shows exactly what a full repaint of it shows, and the colours that matter are
# where they belong.
#
#   screen_is_current.sh PROGRAM DATA_DIR CIRCUIT_FILE [twm]
#
# With "twm" the program runs under the twm window manager, else with none.
# LCS_SCREEN_SEED sets the random run's seed, LCS_SCREEN_ACTIONS its length (0: none);
# LCS_SHOTS_DIR keeps the two pictures of a failed comparison there.
set -u
here=$(dirname "$0")
. "$here/../../scripts/lib/xvfb.sh"
. "$here/layout.sh"

program=$(realpath "$1")
data=$2
circuit=$3
wm=${4:-}
seed=${LCS_SCREEN_SEED:-20261218}
actions=${LCS_SCREEN_ACTIONS:-200}

make_work_dir
fail() {
  echo "FAIL: $*"
  [ -n "${random_step:-}" ] && echo "random run: seed $seed, action $random_step (replay with LCS_SCREEN_SEED=$seed)"
  [ -n "${LCS_SHOTS_DIR:-}" ] && [ -f "$work/now.ppm" ] && convert "$work/now.ppm" "$LCS_SHOTS_DIR/now.png"
  cat "$work/program.log" 2>/dev/null
  exit 1
}

for tool in Xvfb xdotool import compare convert cmp timeout ${wm:+twm}; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ -f "$circuit" ] || fail "no circuit file $circuit"

copy_data_past_first_run "$data" "$work"
cp "$circuit" "$work/circuit.txt"

start_xvfb "$work" || fail "Xvfb did not start"
if [ -n "$wm" ]; then
  # Placed at once, without asking the user where.
  printf 'RandomPlacement\nNoGrabServer\n' >"$work/twmrc"
  twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
  wm_pid=$!
  sleep 0.3
fi

(cd "$work" && exec env QT_QPA_PLATFORM=xcb "$program") >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Logic circuit simulator$' \
  2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no main window"
. "$here/screen.sh"

# Window coordinates: the canvas lies at (-2, -2), so canvas point (x, y) is at (x - 2, y - 2).
click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; }
press() { xdotool mousemove --window "$window" "$1" "$2" mousedown 1; }
move() { xdotool mousemove --window "$window" "$1" "$2"; }
release() { xdotool mouseup 1; }
key() { xdotool windowfocus --sync "$window" key "$@"; }

# The program's other visible windows (message boxes, the file chooser).
others() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | grep -vx "$window"; }
# answer KEY: waits for a box and answers it with the key; fails when none appears.
answer() {
  local w=""
  for _ in $(seq 300); do
    w=$(others | head -n 1)
    [ -n "$w" ] && break
    sleep 0.01
  done
  [ -n "$w" ] || fail "no box to answer"
  xdotool windowfocus --sync "$w" key "$1"
  for _ in $(seq 300); do
    others | grep -qx "$w" || return 0
    sleep 0.01
  done
  fail "the box stayed open"
}

current "start-up"
expect_colour "input rail" 98 300 "#aa0000"
expect_colour "left rail" 58 300 "#008000"

# ---- Typical use.
click 180 12
current "Create"
click "$palette_x" "$palette_not"
click 398 298
current "a NOT gate placed at (400, 300)"
click "$palette_x" "$palette_line"
current "the line tool"
click 198 298 3
current "a line started at the rail"
press 150 298
move 200 298
move 250 298
current "a drag"
expect_colour "rubber band during the drag" 198 298 "#00ff00"
release
current "the release"
expect_colour "the committed segment" 198 298 "#00ff00"
click 398 298
current "the connection to the gate"
expect_colour "the line, connected" 198 298 "#00bfff"
expect_colour "the input rail beside the line" 98 250 "#aa0000"
click "$palette_x" "$palette_lamp"
click 598 298
current "a lamp placed at (600, 300)"
click "$palette_x" "$palette_line"
click 398 298
answer Return
current "a line started at the gate's output"
press 450 298
move 470 298
move 498 298
current "a drag from the output"
expect_colour "rubber band from the output" 470 298 "#00ff00"
release
current "the release"
click 598 298
current "the connection to the lamp"
expect_colour "the output line, connected" 470 298 "#00bfff"
expect_colour "the lamp button above its line" 594 298 "#888888"
click 335 12
current "Run"
expect_colour "input line at 0" 198 298 "#00bfff"
expect_colour "NOT output at 1" 470 298 "#dc143c"
expect_colour "the lit lamp above its line" 594 298 "#aaaa00"
click 85 298
current "a toggle of input 1"
expect_colour "input line at 1" 198 298 "#dc143c"
expect_colour "NOT output at 0" 470 298 "#00bfff"
expect_colour "the dark lamp" 594 298 "#888888"
click 335 12
current "pause"
click 250 12
click 248 298
answer Return
current "the line erased"
expect_colour "the erased line" 198 298 "#444444"
expect_colour "the input rail, whole again" 98 298 "#aa0000"
click 398 298
answer Return
current "the gate erased"
expect_colour "the erased gate" 398 298 "#444444"
key ctrl+z
current "undo"
key ctrl+z
current "undo again"
expect_colour "the line, back" 198 298 "#00bfff"
key ctrl+y
current "redo"
key ctrl+shift+z
current "redo again"
expect_colour "the line, erased again" 198 298 "#444444"
click 100 12
answer Return
for _ in $(seq 300); do
  others | grep -q . && break
  sleep 0.01
done
chooser=$(others | head -n 1)
[ -n "$chooser" ] || fail "no file chooser"
sleep 0.3
xdotool windowfocus --sync "$chooser" type --delay 10 "$work/circuit.txt"
xdotool windowfocus --sync "$chooser" key Return
for _ in $(seq 500); do
  others | grep -q . || break
  sleep 0.01
done
current "Open"
expect_colour "the opened circuit's first line" 198 198 "#00bfff"
echo "typical use: the window was current after every step"

# ---- A seeded random run.
RANDOM=$seed
pick() { echo $((RANDOM % $1)); }
grid() { echo $((($(pick $((($2 - $1) / 10))) * 10) + $1)); }
palette_y=("${palette_ys[@]}")
for random_step in $(seq "$actions"); do
  what=""
  case $(pick 12) in
    0) what="Create"; click 180 12 ;;
    1) what="Erase"; click 250 12 ;;
    2) what="Arrow"; click 300 12 ;;
    3) what="Run"; click 335 12 ;;
    4 | 5) y=${palette_y[$(pick ${#palette_y[@]})]}; what="palette at $y"; click "$palette_x" "$y" ;;
    6 | 7) x=$(grid 120 700); y=$(grid 120 500); what="click at $x $y"; click "$x" "$y" ;;
    8) x=$(grid 110 500); y=$(grid 120 500); what="right click at $x $y"; click "$x" "$y" 3 ;;
    9)
      x=$(grid 110 700); y=$(grid 120 500); x2=$(grid 110 700); y2=$(grid 120 500)
      what="drag $x $y to $x2 $y2"
      press "$x" "$y"; move $(((x + x2) / 2)) $(((y + y2) / 2)); move "$x2" "$y2"; release ;;
    10) k=$(pick 3); keys=(ctrl+z ctrl+y 1); what="key ${keys[$k]}"; key "${keys[$k]}" ;;
    11) what="key $(( $(pick 3) + 1 ))"; key "${what#key }" ;;
  esac
  # Any box it asks gets Yes or No.
  sleep 0.05
  while others | grep -q .; do
    if [ "$(pick 2)" = 0 ]; then answer Return; else answer Escape; fi
    sleep 0.05
  done
  current "random action $random_step ($what)"
done
[ "$actions" = 0 ] || echo "random run: $actions actions, seed $seed, the window was current after each"
echo "PASS on $DISPLAY${wm:+ under $wm}"
exit 0
