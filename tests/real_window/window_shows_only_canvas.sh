#!/usr/bin/env bash
# Real-window test: however large the main window is made, only the canvas (and the widgets on it)
# is seen. The program asks for at most the canvas's visible 1398 x 758; Xvfb has no window
# manager to keep to that, so the window made 1700 x 1000 here is what a manager that ignores it
# would give, and its parts past the canvas must show the canvas colour, not Qt's light grey.
#
#   window_shows_only_canvas.sh PROGRAM DATA_DIR
#
# A missing tool (Xvfb, xdotool, xwininfo or ImageMagick) is a failure: the test command installs
# them.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"

program=$1
data=$2

require_tools Xvfb xdotool xwininfo import convert timeout

make_work_dir

copy_data_past_first_run "$data" "$work"
start_xvfb "$work" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

(cd "$work" && exec env QT_QPA_PLATFORM=xcb "$program") >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Logic circuit simulator$' \
  2>/dev/null | head -n 1)
[ -n "$window" ] || { echo "FAIL: no main window"; cat "$work/program.log"; exit 1; }

size() { xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'; }
# Qt answers a resize request at once from its event loop; wait until the window has left its
# first size, however long that takes on a busy machine.
before=$(size)
xdotool windowsize "$window" 1700 1000
for _ in $(seq 200); do
  [ "$(size)" != "$before" ] && break
  sleep 0.05
done
read -r w h <<<"$(size)"
echo "window asked for 1700 x 1000 is $w x $h"
status=0
if [ "$w" -le 1398 ] || [ "$h" -le 758 ]; then
  echo "FAIL: the window is $w x $h; the test needs it larger than the canvas"
  status=1
fi

# The picture: points past the canvas's right and lower edges, and one on the canvas, show the
# canvas colour (#444444); the rails and the toolbar lie elsewhere. The newly exposed part is
# black until the program has painted it, which on a busy machine can come after the new size:
# shots are taken until the picture holds, and the last one is judged.
points=("$((w - 1)),$((h - 1))" "$((w - 1)),300" "700,$((h - 1))" "1450,900" "1200,200")
for _ in $(seq 100); do
  import -window "$window" "$work/shot.png"
  wrong=""
  for point in "${points[@]}"; do
    colour=$(convert "$work/shot.png" -format "%[hex:u.p{$point}]" info: 2>/dev/null | cut -c1-6)
    [ "$colour" = 444444 ] ||
      wrong="$wrong
FAIL: the window shows #$colour at ($point), not the canvas colour #444444"
  done
  [ -z "$wrong" ] && break
  sleep 0.1
done
if [ -n "$wrong" ]; then
  echo "${wrong#?}"
  status=1
fi
[ $status -eq 0 ] && echo "PASS: only the canvas is seen"
exit $status
