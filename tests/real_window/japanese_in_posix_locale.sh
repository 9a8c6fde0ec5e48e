#!/usr/bin/env bash
# Real-window test: the program, started in the POSIX locale of a fresh machine (LC_ALL=C, or LANG
# and LC_ALL unset) from a working directory whose name is not ASCII, finds data/language/日本語.txt
# and shows its Japanese toolbar exactly as it does under C.UTF-8, and not the English one.
#
#   japanese_in_posix_locale.sh PROGRAM DATA_DIR
#
# A missing tool (Xvfb, xdotool, xwininfo or ImageMagick) is a failure: the test command installs
# them.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"

program=$1
data=$2

require_tools Xvfb xdotool xwininfo import compare timeout

make_work_dir
stop_program() {
  stop_pid "$program_pid"
  program_pid=""
}

folder="$work/作業フォルダ"
mkdir -p "$folder"
copy_data_past_first_run "$data" "$folder"
start_xvfb "$work" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

status=0
# Starts the program in the given language with the given env arguments and grabs its toolbar.
toolbar() {
  local name=$1 language=$2
  shift 2
  printf '%s' "$language" >"$folder/data/system/language.txt"
  (cd "$folder" && exec env "$@" QT_QPA_PLATFORM=xcb "$program") >"$work/$name.log" 2>&1 &
  program_pid=$!
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program_pid" \
    --name '^Logic circuit simulator$' 2>/dev/null | head -n 1)
  if [ -z "$window" ]; then
    echo "FAIL: $name: no window"
    cat "$work/$name.log"
    status=1
    stop_program
    return
  fi
  # A start-up error box carries the same title; the main window is the one of 1300 x 660.
  local size
  size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  if [ "$size" != 1300x660 ]; then
    echo "FAIL: $name: the window shown is $size, not the main window (an error box?)"
    cat "$work/$name.log"
    status=1
  fi
  # The toolbar is painted once the window is mapped and the event loop idles; wait until two
  # grabs agree.
  local previous=""
  for _ in $(seq 50); do
    import -window "$window" -crop 560x26+0+0 +repage "$work/$name.png"
    [ -n "$previous" ] && [ "$(compare -metric AE "$work/$name.png" "$previous" null: 2>&1)" = 0 ] &&
      break
    cp "$work/$name.png" "$work/$name.prev.png"
    previous=$work/$name.prev.png
    sleep 0.1
  done
  stop_program
}

toolbar reference 日本語 LC_ALL=C.UTF-8 LANG=C.UTF-8
toolbar english English LC_ALL=C.UTF-8 LANG=C.UTF-8
toolbar posix 日本語 LC_ALL=C LANG=C
toolbar unset 日本語 -u LC_ALL -u LANG -u LANGUAGE -u LC_CTYPE -u LC_MESSAGES

differs() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" != 0 ]; }
for f in reference english posix unset; do
  [ -f "$work/$f.png" ] || { echo "FAIL: no toolbar picture for $f"; exit 1; }
done
differs reference english || { echo "FAIL: the Japanese toolbar looks like the English one"; status=1; }
for f in posix unset; do
  if differs "$f" reference; then
    echo "FAIL: $f: the toolbar differs from the one started under C.UTF-8"
    status=1
  fi
done
[ $status -eq 0 ] && echo "PASS: the Japanese toolbar in the POSIX locale, as under C.UTF-8"
exit $status
