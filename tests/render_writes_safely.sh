#!/usr/bin/env bash
# circuit-tool render writes its picture whole or not at all: under a file size limit, on a full
# disk and killed at each system call of writing the picture, the picture that was there before
# stays byte for byte (or the new one is there whole), the exit status and message say what
# happened, and nothing is left in the temporary folder or beside the picture.
#
# Usage: render_writes_safely.sh CIRCUIT_TOOL DATA_DIR C17_BENCH C432_BENCH
set -uo pipefail
export LC_ALL=C.UTF-8

script=$(realpath "$0")
tool=$(realpath "$1")
data=$(realpath "$2")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The pictures' folder holds exactly these names.
only_names() {
  local want=$1 folder=$2 have
  have=$(ls -A "$folder" | tr '\n' ' ')
  [ "$have" = "$want" ] || fail "$3: the folder holds '$have', not '$want'"
}

# The temporary folder is empty of our working folders once the render's helper has cleaned up
# (after a kill it does so on its own, a moment after the render died).
no_working_folder_left() {
  local i
  for i in $(seq 200); do
    ls -A "$TMPDIR" | grep -q '^circuit-tool-render-' || return 0
    sleep 0.05
  done
  fail "$1: left in the temporary folder: $(ls -A "$TMPDIR" | tr '\n' ' ')"
}

# The inner half of the full-disk case, in a mount namespace of its own: a tmpfs with room for
# the old picture and not much more.
if [ "${3:-}" = --full-disk ]; then
  disk=$4
  mount -t tmpfs -o size=32k tmpfs "$disk" || { echo "FAIL: cannot mount a tmpfs"; exit 1; }
  cp old.png "$disk/pic.png"
  "$tool" render --data "$data" c432.txt "$disk/pic.png" >out.txt 2>err.txt
  status=$?
  [ $status = 1 ] || fail "full disk: exit status $status, not 1"
  grep -q "pic.png: cannot write the picture: .*No space left on device" err.txt ||
    fail "full disk: the message does not say so: $(cat err.txt)"
  cmp -s old.png "$disk/pic.png" || fail "full disk: the old picture is not kept"
  only_names "pic.png " "$disk" "full disk"
  exit $((failures > 0))
fi

c17=$(realpath "$3")
c432=$(realpath "$4")
for t in strace unshare cmp; do
  command -v "$t" >/dev/null || { echo "FAIL: $t is not installed"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir tmp pictures
export TMPDIR=$work/tmp
"$tool" import-bench "$c17" c17.txt >/dev/null || { echo "FAIL: cannot import c17"; exit 1; }
"$tool" import-bench "$c432" c432.txt >/dev/null || { echo "FAIL: cannot import c432"; exit 1; }
"$tool" render --data "$data" c17.txt old.png || { echo "FAIL: cannot render c17"; exit 1; }
"$tool" render --data "$data" c432.txt new.png || { echo "FAIL: cannot render c432"; exit 1; }
cmp -s old.png new.png && { echo "FAIL: the two pictures are the same"; exit 1; }
no_working_folder_left "a render that ended normally"

# A file size limit between the largest file of the data folder (which render copies) and the
# new picture: the picture's write fails, with SIGXFSZ ignored rather than the end of the tool.
largest=$(find "$data" -type f -printf '%s\n' | sort -n | tail -n1)
blocks=$(((largest + 1023) / 1024 + 1))
[ $((blocks * 1024)) -lt "$(stat -c %s new.png)" ] ||
  { echo "FAIL: the new picture is no larger than the data folder's files"; exit 1; }
cp old.png pictures/pic.png
(
  ulimit -f "$blocks"
  exec "$tool" render --data "$data" c432.txt pictures/pic.png
) >out.txt 2>err.txt
status=$?
[ $status = 1 ] || fail "file size limit: exit status $status, not 1 ($(cat err.txt))"
grep -q "pic.png: cannot write the picture: .*File too large" err.txt ||
  fail "file size limit: the message does not say so: $(cat err.txt)"
cmp -s old.png pictures/pic.png || fail "file size limit: the old picture is not kept"
only_names "pic.png " pictures "file size limit"
no_working_folder_left "file size limit"

# A full disk. Root makes the mount namespace directly; anyone else through a user namespace.
mkdir disk
if [ "$(id -u)" = 0 ]; then namespace=(unshare -m); else namespace=(unshare -r -m); fi
"${namespace[@]}" bash "$script" "$tool" "$data" --full-disk "$work/disk" || fail "full disk"
no_working_folder_left "full disk"

# LeakSanitizer (in the sanitizer build) cannot work under ptrace: only its leak check is off.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
# Killed at each system call from the first look at the picture's name to the folder's fsync
# that makes the new name last, and at a few moments before: while the working folder is made
# and the data folder copied. The helper that cleans up is not traced, as it is not killed.
cp old.png pictures/pic.png
strace -o trace.txt "$tool" render --data "$data" c432.txt pictures/pic.png ||
  { echo "FAIL: the traced render failed"; exit 1; }
cp old.png pictures/pic.png
# Each call as NAME OCCURRENCE, the occurrence counted per name as strace's when= counts.
awk -v pic="$work/pictures/pic.png" '
  { name = $0; sub(/\(.*/, "", name); if (name !~ /^[a-z0-9_]+$/) next; n = ++seen[name] }
  name == "pipe2" && n == 1 { print name, n }
  name == "mkdir" && n <= 3 { print name, n }
  index($0, pic) && !from { from = 1 }
  from && !done { print name, n }
  from && name == "renameat" { renamed = 1 }
  renamed && name == "fsync" { done = 1 }
' trace.txt >calls.txt
calls=$(wc -l <calls.txt)
[ "$calls" -ge 20 ] || { echo "FAIL: only $calls calls found in the trace"; exit 1; }
grep -q '^linkat ' calls.txt && grep -q '^renameat ' calls.txt && grep -q '^write ' calls.txt ||
  { echo "FAIL: the trace does not show the picture's write"; cat calls.txt; exit 1; }
named=0
while read -r name n; do
  # strace ends itself with the signal that ended the render; the subshell keeps that quiet.
  (
    strace -o /dev/null -e trace="$name" -e inject="$name:signal=SIGKILL:when=$n" \
      "$tool" render --data "$data" c432.txt pictures/pic.png
    true
  ) >/dev/null 2>&1
  if ! cmp -s old.png pictures/pic.png && ! cmp -s new.png pictures/pic.png; then
    fail "killed at $name #$n: the picture is neither the old nor the new one"
    cp old.png pictures/pic.png
  fi
  # Between giving the new picture a name and renaming it over the old one there is no other
  # way: that name stays until the next write into the folder, which removes it.
  for f in $(ls -A pictures); do
    case $f in
      pic.png) ;;
      .pic.png.lcs-????????????????.tmp) named=$((named + 1)) ;;
      *) fail "killed at $name #$n: $f left beside the picture" ;;
    esac
  done
  no_working_folder_left "killed at $name #$n"
done <calls.txt
[ $named -le 1 ] || fail "$named named temporaries seen, the next write removes each"
"$tool" render --data "$data" c17.txt pictures/other.png || fail "the last render failed"
only_names "other.png pic.png " pictures "the render after the kills"
echo "killed at $calls system calls"

[ $failures = 0 ] && echo "PASS"
exit $((failures > 0))
