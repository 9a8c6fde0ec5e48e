# Sourced by the real-window tests that look at the screen. Needs: work (a scratch folder),
# window (the main window's X id), fail (reports and exits).
#
# Shots are PPM files in $work compared byte for byte. A frame is awaited by polling: the window
# counts as painted when three shots in a row agree. A full repaint is forced by resizing the
# window one pixel narrower and back: Qt then paints every widget of the window afresh, so the
# second picture is what the window would show if it had been painted whole.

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
