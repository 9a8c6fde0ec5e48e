# Configures a CMake preset when its build folder is new or its cache lacks a setting asked for:
# the given cache lines (NAME:TYPE=VALUE) and, when LCS_WERROR is set in the environment (ON or
# OFF), that one too. Otherwise the folder keeps its configuration, and a build is incremental.
#
#   configure_preset PRESET BUILD_DIR [NAME:TYPE=VALUE ...]
configure_preset() {
  local preset=$1 dir=$2
  shift 2
  local wanted=("$@") args=() line
  if [ -n "${LCS_WERROR:-}" ]; then
    wanted+=("LCS_WERROR:BOOL=$LCS_WERROR")
  fi
  local stale=0
  [ -f "$dir/build.ninja" ] || stale=1
  for line in "${wanted[@]}"; do
    args+=("-D${line%%:*}=${line#*=}")
    grep -qx "$line" "$dir/CMakeCache.txt" 2>/dev/null || stale=1
  done
  [ "$stale" -eq 0 ] || cmake --preset "$preset" "${args[@]}" >/dev/null
}
