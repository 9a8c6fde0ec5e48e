#!/usr/bin/env bash
# Real-window test: the program, started under Xvfb in a copy of the data folder with both
# first-run flags set, maps a visible window titled "Logic circuit simulator".
#
#   main_window_maps.sh PROGRAM DATA_DIR
#
# A missing tool (Xvfb or xdotool) is a failure: the test command installs them.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"

program=$1
data=$2

require_tools Xvfb xdotool timeout

make_work_dir

copy_data_past_first_run "$data" "$work"

if ! start_xvfb "$work"; then
  echo "FAIL: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
fi

(cd "$work" && exec env QT_QPA_PLATFORM=xcb "$program") >"$work/program.log" 2>&1 &
program_pid=$!

if window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Logic circuit simulator$' 2>/dev/null | head -n 1) &&
  [ -n "$window" ]; then
  echo "PASS: window $window is mapped on $DISPLAY"
  exit 0
fi
echo "FAIL: no visible window titled \"Logic circuit simulator\" within 20 seconds"
cat "$work/program.log"
exit 1
