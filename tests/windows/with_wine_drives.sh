#!/usr/bin/env bash
# Runs a command with drives A: and B: of the wine prefix (WINEPREFIX, as
# scripts/windows.sh sets it) in a fresh folder: A: is FOLDER/drive-a, B: is
# FOLDER/drive-b, which is not there (a drive without a diskette) until
# the command makes it. The command learns FOLDER from MLOG_TEST_DRIVES.
# What A: and B: were before is given back on every way out.
#   with_wine_drives.sh FOLDER COMMAND [ARG...]
set -euo pipefail
folder=${1:?usage: with_wine_drives.sh FOLDER COMMAND [ARG...]}
shift
devices=${WINEPREFIX:?with_wine_drives.sh: no WINEPREFIX (scripts/windows.sh sets it)}/dosdevices
[ -d "$devices" ] || { echo "with_wine_drives.sh: $devices is no wine prefix's" >&2; exit 1; }
rm -rf "$folder"
mkdir -p "$folder/drive-a"
folder=$(cd "$folder" && pwd)
saved=()
for drive in a b; do
  if [ -L "$devices/$drive:" ]; then saved+=("$drive" "$(readlink "$devices/$drive:")"); fi
done
give_back() {
  rm -f "$devices/a:" "$devices/b:"
  set -- "${saved[@]}"
  while [ $# -gt 0 ]; do ln -s "$2" "$devices/$1:"; shift 2; done
}
trap give_back EXIT
ln -sfn "$folder/drive-a" "$devices/a:"
ln -sfn "$folder/drive-b" "$devices/b:"
MLOG_TEST_DRIVES=$folder "$@"
