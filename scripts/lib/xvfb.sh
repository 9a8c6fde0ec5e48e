# Sourced by the scripts that need a real X server.
#
#   start_xvfb WORK_DIR
#
# Starts Xvfb on a display it picks itself (it writes the number to descriptor 3), sets xvfb_pid
# and exports DISPLAY. The server does not reset when its last client leaves: a program started
# right after another one ended would otherwise meet the server mid-reset and fail to connect.
# Returns 1, with Xvfb's output in WORK_DIR/xvfb.log, when it did not start.
start_xvfb() {
  local work=$1 display=""
  Xvfb -displayfd 3 -screen 0 1400x800x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    display=$(tr -dc '0-9' <"$work/display")
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || return 1
  export DISPLAY=":$display"
}

#   require_tools TOOL...
#
# Ends the script with a failure naming the first tool that is not installed: the test command
# installs them all, so a missing one is never a reason to skip.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "FAIL: $tool is not installed; scripts/install-deps.sh --test installs it"
      exit 1
    fi
  done
}

#   make_work_dir [EXTRA_CLEANUP]
#
# Makes a fresh work folder, $work, removed when the script exits, after the processes named by
# $program_pid, $wm_pid and $xvfb_pid (each set empty here) are stopped by their own PIDs.
# EXTRA_CLEANUP, the name of a function, runs first at exit.
make_work_dir() {
  work=$(mktemp -d)
  xvfb_pid=""
  wm_pid=""
  program_pid=""
  extra_cleanup=${1:-}
  trap end_work EXIT
}

stop_pid() {
  [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null
  return 0
}

end_work() {
  [ -n "$extra_cleanup" ] && "$extra_cleanup"
  stop_pid "$program_pid"
  stop_pid "$wm_pid"
  stop_pid "$xvfb_pid"
  rm -rf "$work"
}

#   copy_data_past_first_run DATA_DIR FOLDER
#
# Copies the data folder to FOLDER/data with both first-run flags set, so the program starts
# straight into its main window.
copy_data_past_first_run() {
  cp -r "$1" "$2/data"
  printf '1\n1' >"$2/data/system/start.txt"
}
