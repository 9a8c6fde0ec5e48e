#!/usr/bin/env bash
# Real-window test: a file whose name looks like HTML ("<font color=red size=7>BIG.txt") and
# that is no circuit file is opened. The error box shows the name, the damaged row and its
# markers as the characters they are: no red letters (as HTML would paint them, huge, with the
# markers gone as tags and the lines run together), and the box fits the screen. What the box's
# text is, character for character, is checked offscreen (qt_dialogs_test).
#
#   message_box_shows_text.sh PROGRAM DATA_DIR
#
# A missing tool (Xvfb, xdotool or ImageMagick) is a failure: the test command installs them.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"

program=$(realpath "$1")
data=$2

require_tools Xvfb xdotool import convert timeout

make_work_dir
fail() {
  echo "FAIL: $*"
  cat "$work/program.log"
  exit 1
}

copy_data_past_first_run "$data" "$work"
name='<font color=red size=7>BIG.txt'
printf '<begin>\n<*Line_code*>\n<b>not a line</b>\n' >"$work/$name"
start_xvfb "$work" || fail "Xvfb did not start"

(cd "$work" && exec env QT_QPA_PLATFORM=xcb "$program") >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Logic circuit simulator$' \
  2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no main window"

act() {
  xdotool "$@"
  sleep 0.3
}
found() { xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null; }
wait_window() {
  for _ in $(seq 50); do
    found "$1" | grep -q . && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "no window \"$1\" appeared"
}

act mousemove 100 12 click 1 # Open
wait_window Confirm
act key Return
wait_window Open
act type --delay 20 "$work/$name"
act key Return
wait_window Error
box=$(found Error | tail -n 1)
sleep 0.5
import -window "$box" "$work/box.png" 2>/dev/null || fail "no picture of the box"
eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(WIDTH|HEIGHT)=')"
screen_width=$(xdotool getdisplaygeometry | cut -d' ' -f1)
[ "$WIDTH" -le "$screen_width" ] || fail "the box is $WIDTH pixels wide, wider than the screen"
# Red text, left of which the box's own icon (red too) is left out.
red=$(convert "$work/box.png" -crop +80+0 -fx 'r>0.6 && g<0.4 && b<0.4 ? 1 : 0' \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$red" = 0 ] || fail "the box shows $red red pixels: its text was taken as HTML"
echo "box $WIDTH x $HEIGHT"
act key Return
echo "PASS"
