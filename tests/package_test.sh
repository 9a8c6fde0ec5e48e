#!/usr/bin/env bash
# The Debian package: builds it with cpack from a built tree into a scratch folder and checks what
# a user installs: every file in its place with root ownership and plain permissions, stripped
# binaries, the desktop entry, icons of the stated sizes, gzipped manual pages, the control fields
# and, where lintian is installed, no lintian errors.
#
# Usage: package_test.sh BUILD_DIR [SOURCE_DIR]. A missing tool is a failure: the test command
# installs them all.
set -uo pipefail
# The data folder has file names that are not ASCII (日本語.txt, Español.txt); cpack's archive
# library refuses them in the POSIX locale of a fresh machine. C.UTF-8 exists on every Debian.
export LC_ALL=C.UTF-8

build=$(cd "$1" && pwd)
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
for tool in cpack dpkg-deb dpkg-shlibdeps file lintian desktop-file-validate; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is not installed; scripts/install-deps.sh --test installs it"
    exit 1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
deb=$(ls "$scratch"/out/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$scratch/cpack.log"; echo "FAIL: no .deb made"; exit 1; }
echo "package: $(basename "$deb")"

dpkg-deb --fsys-tarfile "$deb" | tar -t >"$scratch/names" || fail "cannot list the package"
dpkg-deb --fsys-tarfile "$deb" | tar -tv --numeric-owner >"$scratch/long" || fail "cannot list"
dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"
root=$scratch/root

# ---- The file list.
expect=(
  ./usr/bin/logic-circuit-simulator
  ./usr/share/applications/logic-circuit-simulator.desktop
  ./usr/share/man/man1/logic-circuit-simulator.1.gz
  ./usr/share/doc/logic-circuit-simulator/copyright
  ./usr/share/doc/logic-circuit-simulator/changelog.gz
)
for size in 16 32 48 64 128 256; do
  expect+=("./usr/share/icons/hicolor/${size}x${size}/apps/logic-circuit-simulator.png")
done
if [ -x "$build/tools/circuit-tool/circuit-tool" ]; then
  expect+=(./usr/bin/circuit-tool ./usr/share/man/man1/circuit-tool.1.gz)
fi
# The whole data folder of the source tree is the installed template.
while IFS= read -r f; do
  expect+=("./usr/share/logic-circuit-simulator/data/${f#./}")
done < <(cd "$source_dir/data" && find . -type f | sort)
# With the user guide, which the build makes: a page in every shipped language (English in the
# guide's folder, the others in a folder each) and its pictures, those that show the program's
# texts in every language.
guide=./usr/share/logic-circuit-simulator/data/guide
languages=()
while IFS= read -r language || [ -n "$language" ]; do
  [ -n "$language" ] && languages+=("$language")
done <"$source_dir/data/system/language_set.txt"
folder_of() { [ "$1" = English ] && echo "$guide" || echo "$guide/$1"; }
for language in "${languages[@]}"; do
  expect+=("$(folder_of "$language")/index.html")
done
while read -r picture _ options; do
  case "$picture" in '' | '#'*) continue ;; esac
  case " $options " in
    *" --in-every-language "*)
      for language in "${languages[@]}"; do expect+=("$(folder_of "$language")/$picture"); done ;;
    *) expect+=("$guide/$picture") ;;
  esac
done <"$source_dir/circuits/guide/pictures.txt"
for f in "${expect[@]}"; do
  grep -qxF -- "$f" "$scratch/names" || fail "missing from the package: $f"
done
while IFS= read -r f; do
  case "$f" in
    ./ | ./usr/ | ./usr/*) ;;
    *) fail "installed outside /usr: $f" ;;
  esac
done <"$scratch/names"

# ---- Ownership and permissions: root:root, 0755 for folders and programs, 0644 for the rest.
while IFS= read -r line; do
  perms=${line%% *}
  owner=$(awk '{print $2}' <<<"$line")
  name=${line#* ./}
  [ "$owner" = "0/0" ] || fail "not owned by root: ./$name ($owner)"
  case "$perms" in
    d*) [ "$perms" = drwxr-xr-x ] || fail "folder mode $perms: ./$name" ;;
    -*) case "$name" in
          usr/bin/*) [ "$perms" = -rwxr-xr-x ] || fail "program mode $perms: ./$name" ;;
          *) [ "$perms" = -rw-r--r-- ] || fail "file mode $perms: ./$name" ;;
        esac ;;
    *) fail "unexpected entry: $line" ;;
  esac
done <"$scratch/long"

# ---- Binaries stripped; icons of their sizes; manual pages and changelog gzipped.
for exe in "$root"/usr/bin/*; do
  desc=$(file -b "$exe")
  case "$desc" in
    *ELF*", stripped"*) ;;
    *) fail "not a stripped binary: ${exe#$root} ($desc)" ;;
  esac
done
for size in 16 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/logic-circuit-simulator.png
  [ -f "$png" ] || continue
  file -b "$png" | grep -q "PNG image data, $size x $size" ||
    fail "icon ${size}x${size} is $(file -b "$png")"
done
flags=$(cat "$root/usr/share/logic-circuit-simulator/data/system/start.txt" 2>/dev/null)
[ "$flags" = "$(printf '0\n0')" ] || fail "installed first-run flags are '$flags', not those of a fresh install"
for gz in "$root"/usr/share/man/man1/*.gz "$root"/usr/share/doc/logic-circuit-simulator/changelog.gz; do
  gzip -t "$gz" 2>/dev/null || fail "not a valid gzip file: ${gz#$root}"
done

# ---- The desktop entry.
desktop=$root/usr/share/applications/logic-circuit-simulator.desktop
for field in '^Type=Application$' '^Name=.' '^Comment=.' '^Exec=logic-circuit-simulator$' \
             '^Icon=logic-circuit-simulator$' '^Categories=Education;Electronics;$'; do
  grep -q "$field" "$desktop" 2>/dev/null || fail "desktop entry lacks $field"
done
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"

# ---- Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = logic-circuit-simulator ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = electronics ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
for dep in libc6 libqt6widgets6 libqt6gui6 libqt6core6; do
  field Depends | grep -q "\b$dep\b" || fail "Depends lacks $dep: $(field Depends)"
done
# Qt's translations (Yes, No and the file dialogs in the user's language), the lamp's emoji and
# the font that draws each shipped language's script. A new language needs its row here.
recommended() { field Recommends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF -- "$1"; }
for package in qt6-translations-l10n fonts-noto-color-emoji; do
  recommended "$package" || fail "Recommends lacks $package: $(field Recommends)"
done
for language in "${languages[@]}"; do
  case "$language" in
    English | Deutsch | Français | Español | Português | Italiano | Русский) font=fonts-dejavu-core ;;
    日本語 | 简体中文 | 한국어) font=fonts-noto-cjk ;;
    *) fail "no font is known for the shipped language $language: add it here and to Recommends"
       continue ;;
  esac
  recommended "$font" || fail "Recommends lacks $font, the font of $language: $(field Recommends)"
done

# ---- lintian: warnings are allowed, errors are not.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1
status=$?
cat "$scratch/lintian"
[ $status -eq 0 ] || fail "lintian reports errors"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package contents: all checks passed"
