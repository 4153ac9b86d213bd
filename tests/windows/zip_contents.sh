#!/usr/bin/env bash
# The zip of the Windows programs (scripts/windows_zip.sh) made from this
# build into a folder of the test's own: exactly the three programs, the
# manual pages and the licence; each program stripped, and running (its
# --version under wine), while the build's binary that the tests ran stays
# as it was; the texts with CR LF line ends. A build that lacks a program
# gives no zip.
#   zip_contents.sh SOURCE-FOLDER BUILD-FOLDER WINE
set -euo pipefail
top=${1:?usage: zip_contents.sh SOURCE-FOLDER BUILD-FOLDER WINE}
build=${2:?}
wine=${3:?}
ulimit -f 400000  # 200 MiB: no runaway write fills the disk
work=$(mktemp -d "${TMPDIR:-/tmp}/zip_contents.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

version=$(sed -n 's/^project(motorlog VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
package=motorlog-$version-windows
programs=(mlogarch mlogcmd mlogbar)
declare -A before
for program in "${programs[@]}"; do before[$program]=$(sha256sum <"$build/bin/$program.exe"); done

zip=$(timeout 120 bash "$top/scripts/windows_zip.sh" "$build" "$work/out")
[ "$zip" = "$work/out/$package.zip" ] || fail "the zip is $zip, not $work/out/$package.zip"
listed=$(unzip -Z1 "$zip" | sort)
wanted=$(printf '%s\n' "$package/" "$package/LICENSE.txt" "$package"/{mlogarch,mlogcmd,mlogbar}.{exe,txt} | sort)
[ "$listed" = "$wanted" ] || fail "the zip holds"$'\n'"$listed"$'\n'"not"$'\n'"$wanted"
(cd "$work" && unzip -q "$zip")

for program in "${programs[@]}"; do
  exe=$work/$package/$program.exe
  [ "$(sha256sum <"$build/bin/$program.exe")" = "${before[$program]}" ] ||
    fail "$program.exe in the build was changed by packing"
  if x86_64-w64-mingw32-objdump -h "$exe" | grep -q -e '\.debug_' -e '\.stab'; then
    fail "$program.exe in the zip keeps its debugging sections"
  fi
  [ "$(stat -c %s "$exe")" -le "$(stat -c %s "$build/bin/$program.exe")" ] ||
    fail "$program.exe in the zip is larger than the build's"
  answer=$(cd "$work/$package" && timeout 60 "$wine" "$exe" --version </dev/null 2>/dev/null | tr -d '\r') ||
    fail "$program.exe from the zip does not run"
  [ "$answer" = "$program $version" ] || fail "$program.exe --version from the zip says '$answer'"
done

for text in "$work/$package"/*.txt; do
  name=$(basename "$text")
  if grep -q $'[^\r]$\|^$' "$text"; then fail "$name has a line without CR LF"; fi
done
for program in "${programs[@]}"; do
  grep -q "^NAME"$'\r'"$" "$work/$package/$program.txt" || fail "$program.txt is no manual page as text"
  grep -q "$program" "$work/$package/$program.txt" || fail "$program.txt does not name $program"
done
tr -d '\r' <"$work/$package/LICENSE.txt" | cmp -s - "$top/LICENSE" || fail "LICENSE.txt is not the licence"

# A build without mlogcmd.exe: the packing fails and leaves no zip.
mkdir -p "$work/partial/bin"
cp "$build/bin/mlogarch.exe" "$build/bin/mlogbar.exe" "$work/partial/bin/"
if timeout 120 bash "$top/scripts/windows_zip.sh" "$work/partial" "$work/partial-out" >/dev/null 2>&1; then
  fail "a build without mlogcmd.exe was packed"
fi
[ ! -e "$work/partial-out/$package.zip" ] || fail "a build without mlogcmd.exe left a zip"

[ "$failures" -eq 0 ] || exit 1
echo "the zip holds what it should"
