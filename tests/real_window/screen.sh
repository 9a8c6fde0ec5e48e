# Sourced by the real-window tests that look at the screen or drive the program. Needs: work (a
# scratch folder), fail (reports and exits), xvfb_pid, and for starting the program, program (its
# path); start_program sets program_pid and window (the main window's X id).
#
# Shots are PPM files in $work compared byte for byte. A frame is awaited by polling: the window
# counts as painted when three shots in a row agree. A full repaint is forced by resizing the
# window one pixel narrower and back: Qt then paints every widget of the window afresh, so the
# second picture is what the window would show if it had been painted whole.
#
# No step waits a fixed time: on a loaded machine any fixed time is too short some day. A step
# waits until what it needs is so (a window shown and holding the keyboard, a file written), or
# until the program and the X server are both quiet, so that every event sent before has been
# handled.

# cpu_ns PID...: the processor time all threads of the processes have used, in nanoseconds, every
# digit of it (awk's print rounds a sum past 2^31 to six digits, and two busy samples then agree).
cpu_ns() {
  local p
  for p in "$@"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null; done | awk '{ s += $1 } END { printf "%.0f\n", s }'
}

# runnable PID...: some thread of the processes is running or waiting for a processor.
runnable() {
  local p
  for p in "$@"; do cat /proc/"$p"/task/*/stat 2>/dev/null; done | sed 's/^.*) //' |
    awk '$1 == "R" { r = 1 } END { exit !r }'
}

# quiet: waits until the program and the X server have handled everything sent to them: no thread
# of either runnable, and no processor time used by them across 30 ms.
quiet() {
  local before after seen=""
  for _ in $(seq 600); do
    before=$(cpu_ns "$program_pid" "$xvfb_pid")
    sleep 0.03
    if runnable "$program_pid" "$xvfb_pid"; then
      seen="${seen: -60} runnable"
      continue
    fi
    after=$(cpu_ns "$program_pid" "$xvfb_pid")
    [ "$after" = "$before" ] && return 0
    seen="${seen: -60} +$(((after - before) / 1000))us"
  done
  echo "the last samples (a thread runnable, or processor time used across the sample):$seen"
  local p
  for p in "$program_pid" "$xvfb_pid"; do
    echo "threads of $p (state, name, processor time in ns):"
    for t in /proc/"$p"/task/*; do
      echo "  $(sed 's/^[0-9]* (\(.*\)) \([A-Z]\).*/\2 \1/' "$t/stat") $(cut -d' ' -f1 "$t/schedstat")"
    done
  done
  fail "the program never went quiet (${FUNCNAME[*]} at lines ${BASH_LINENO[*]})"
}

# Window coordinates: the canvas lies at (-2, -2), so canvas point (x, y) is at (x - 2, y - 2).
# An action's events reach the program through the X server; the pause before waiting for quiet
# lets a program that is slow to wake start on them.
act() {
  xdotool "$@"
  sleep 0.3
  quiet
}
click() { act mousemove "$1" "$2" click "${3:-1}"; }
drag() {
  act mousemove "$1" "$2" mousedown 1
  act mousemove $((($1 + $3) / 2)) "$4"
  act mousemove "$3" "$4"
  act mouseup 1
}
# key KEY...: the keys typed into the main window.
key() { act windowfocus --sync "$window" key "$@"; }

# windows_titled TITLE: the X ids of the program's shown windows with this title.
windows_titled() { xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null; }
shown() { windows_titled "$1" | grep -q .; }
# wait_window TITLE: waits until a window of the program with this title is shown and holds the
# keyboard, so that the keys typed next go to it, and the program is quiet.
wait_window() {
  local focus
  for _ in $(seq 400); do
    focus=$(xdotool getwindowfocus -f 2>/dev/null)
    windows_titled "$1" | grep -qx "$focus" && { quiet; return 0; }
    sleep 0.05
  done
  fail "no window \"$1\" appeared and took the keyboard"
}
wait_gone() {
  for _ in $(seq 400); do
    shown "$1" || { quiet; return 0; }
    sleep 0.05
  done
  fail "the window \"$1\" stayed"
}
# wait_file FILE: waits until the file exists and the program is quiet.
wait_file() {
  for _ in $(seq 400); do
    [ -f "$1" ] && { quiet; return 0; }
    sleep 0.05
  done
  fail "$1 was not written"
}

# start_program [LOG]: starts the program in $work on the X server (its output in $work/LOG,
# program.log unless given), sets program_pid, waits until its main window is shown and sets
# window to it.
start_program() {
  (cd "$work" && exec env QT_QPA_PLATFORM=xcb "$program") >"$work/${1:-program.log}" 2>&1 &
  program_pid=$!
  for _ in $(seq 400); do
    window=$(windows_titled "Logic circuit simulator" | head -n 1)
    [ -n "$window" ] && { quiet; return 0; }
    sleep 0.05
  done
  fail "no main window"
}

shoot() { import -window "$window" "ppm:$work/$1.ppm" 2>/dev/null; }

same() { cmp -s "$work/$1.ppm" "$work/$2.ppm"; }

# settle NAME: waits until the window stops changing and keeps its picture as NAME.
settle() {
  local agree=0
  shoot "$1"
  for _ in $(seq 200); do
    sleep 0.02
    shoot settle_next
    if same "$1" settle_next; then
      agree=$((agree + 1))
      [ "$agree" -ge 2 ] && return 0
    else
      agree=0
      mv "$work/settle_next.ppm" "$work/$1.ppm"
    fi
  done
  fail "the window kept changing"
}

window_width() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p'; }

# resize_to W H: resizes the window and waits until it has that width.
resize_to() {
  xdotool windowsize "$window" "$1" "$2"
  for _ in $(seq 200); do
    [ "$(window_width)" = "$1" ] && return 0
    sleep 0.01
  done
  fail "the window did not take the width $1"
}

# full_repaint NAME: the picture of a full repaint of the window as it is now, as NAME.
full_repaint() {
  local w h
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  w=$WIDTH
  h=$HEIGHT
  resize_to $((w - 1)) "$h"
  resize_to "$w" "$h"
  settle "$1"
}

# current STEP: the window shows exactly what a full repaint shows; the picture is kept as "now".
current() {
  settle now
  full_repaint full
  if ! same now full; then
    local n
    n=$(compare -metric AE "$work/now.ppm" "$work/full.ppm" null: 2>&1 | tr -dc '0-9')
    if [ -n "${LCS_SHOTS_DIR:-}" ]; then
      convert "$work/now.ppm" "$LCS_SHOTS_DIR/stale.png"
      convert "$work/full.ppm" "$LCS_SHOTS_DIR/full.png"
    fi
    fail "after $1: $n pixels differ from a full repaint of the window"
  fi
}

# shot NAME: a picture of the whole screen as NAME.png, taken once the window shows what a full
# repaint of it shows: so the pictures compared are the window's current state, never a stale one.
shot() {
  current "$1"
  import -window root "$work/$1.png"
}
# differing A B [REGION]: how many pixels differ between the shots A and B (in REGION, WxH+X+Y).
differing() {
  compare -metric AE ${3:+-extract "$3"} "$work/$1.png" "$work/$2.png" null: 2>&1 | tr -dc '0-9'
}

# colour X Y: "#rrggbb" at window point (X, Y) of the picture "now".
colour() {
  convert "$work/now.ppm" -depth 8 -format "%[hex:p{$1,$2}]" info: | tr 'A-F' 'a-f' | sed 's/^/#/' | cut -c1-7
}

# expect_colour WHAT X Y COLOUR...: the picture "now" has one of the colours at (X, Y).
expect_colour() {
  local what=$1 x=$2 y=$3 got
  shift 3
  got=$(colour "$x" "$y")
  for c in "$@"; do [ "$got" = "$c" ] && return 0; done
  fail "$what: ($x, $y) is $got, not $*"
}
