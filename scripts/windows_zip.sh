#!/usr/bin/env bash
# Packs the zip of the Windows programs from a Windows build:
#   scripts/windows_zip.sh BUILD-FOLDER OUT-FOLDER
# makes OUT-FOLDER/motorlog-VERSION-windows.zip and prints its path. In it,
# in a folder of that name: each program stripped (the copy, not the
# binary the tests ran), the manual pages as text and the licence, with
# CR LF line ends for Windows' editors. A program missing from the build
# fails it.
set -euo pipefail
build=${1:?usage: windows_zip.sh BUILD-FOLDER OUT-FOLDER}
out=${2:?usage: windows_zip.sh BUILD-FOLDER OUT-FOLDER}
top=$(cd "$(dirname "$0")/.." && pwd)
programs=(mlogarch mlogcmd mlogbar)

version=$(sed -n 's/^project(motorlog VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
package=motorlog-$version-windows
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "${out:?}/$package" "$out/$package.zip"
mkdir "$out/$package"
for program in "${programs[@]}"; do
  if [ ! -f "$build/bin/$program.exe" ]; then
    echo "windows_zip.sh: $program.exe is not in $build/bin: no zip" >&2
    exit 1
  fi
  x86_64-w64-mingw32-strip -o "$out/$package/$program.exe" "$build/bin/$program.exe"
done
for page in "$top"/docs/*.1; do
  name=$(basename "$page" .1)
  LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$page" | sed 's/$/\r/' >"$out/$package/$name.txt"
done
sed 's/$/\r/' "$top/LICENSE" >"$out/$package/LICENSE.txt"
(cd "$out" && zip -q -X -r "$package.zip" "$package" && zip -q -T "$package.zip")
rm -rf "${out:?}/$package"
echo "$out/$package.zip"
