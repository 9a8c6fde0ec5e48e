#!/usr/bin/env bash
# Real-window test: what a screen reader finds. The program runs under Xvfb in a private D-Bus
# session with the accessibility bus on, as a desktop with a screen reader has it, and
# accessibility.py, a client of AT-SPI as Orca is, opens the half adder and checks the names,
# roles and states of the window, toolbar and canvas buttons before and after a toggle, the events
# that tell of each change, the Tab order and the focus mark on screen, and that Press returns
# while the question it opened is waiting.
#
#   accessibility.sh PROGRAM DATA_DIR CIRCUIT_FILE [SHOTS_DIR]
#
# With SHOTS_DIR the screenshots of the focus marks are kept there.
# A missing tool is a failure: the test command installs them.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/xvfb.sh"

program=$(realpath "$1")
data=$2
circuit=$3
shots=${4:-}

require_tools Xvfb xdotool import convert timeout dbus-run-session dbus-send
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "FAIL: python3-pyatspi is not installed; scripts/install-deps.sh --test installs it"
  exit 1
fi

# Inside the session, once.
if [ "${LCS_IN_DBUS_SESSION:-}" != 1 ]; then
  LCS_IN_DBUS_SESSION=1 exec timeout 240 dbus-run-session -- bash "$0" "$@" 2>&1
fi

make_work_dir
fail() {
  echo "FAIL: $*"
  cat "$work/program.log" 2>/dev/null
  exit 1
}
copy_data_past_first_run "$data" "$work"
cp "$circuit" "$work/half_adder.txt"
start_xvfb "$work" || fail "Xvfb did not start"

# A screen reader turns the desktop's accessibility on; Qt reads it from the accessibility bus.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
  variant:boolean:true >/dev/null || fail "the accessibility bus did not start"

(cd "$work" && exec env QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 "$program") \
  >"$work/program.log" 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Logic circuit simulator$' >/dev/null \
  2>&1 || fail "no main window"

timeout 180 /usr/bin/python3 "$here/accessibility.py" "$program_pid" "$work/half_adder.txt" \
  "${shots:-$work}" || fail "the screen reader's checks failed (above)"
