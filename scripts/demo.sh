#!/usr/bin/env bash
# Sets up everything, builds, prepares a demo workspace and starts mlogarch in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

# The demo workspace: data files, the main program's screen image, an empty
# folder as drive A and the chart's figures. Files already there are kept,
# so what a restore brought back stays as it is.
demo=$PWD/demo
mkdir -p "$demo/mntdata" "$demo/drive-a"
sample() {  # sample NAME LINE...: a data file with CR LF line ends, unless it exists
  local file=$demo/mntdata/$1; shift
  [ -e "$file" ] || printf '%s\r\n' "$@" >"$file"
}
sample VEHICLES.DAT "1,1988,Chevrolet,Cavalier,1G1JC11" "2,1985,Ford,F-150,1FTEF14"
sample SERVICE.DAT "1,03/12/1990,Oil and filter,18.95" "1,06/02/1990,Tires rotated,12.00" \
  "2,04/21/1990,Brake pads,64.50"
sample PARTS.DAT "PF25,Oil filter,3.49" "MC5W30,Motor oil 5W-30,1.19"
sample EXPENSE.DAT "1990,01,82.40" "1990,02,15.00" "1990,03,18.95"
build/bin/mkscreen "$demo/mlogmain.scc"
[ -e "$demo/mlogbar.dat" ] ||
  printf '%s\n' 82.40 15.00 18.95 64.50 0 12.00 230.10 45.00 9.99 120.00 33.30 75.25 >"$demo/mlogbar.dat"

export MLOG_DRIVE_A=$demo/drive-a
unset COMSPEC  # the scripts run through mlogcmd, beside mlogarch
cd "$demo"
if [ -t 0 ] && [ -t 1 ]; then
  exec ../build/bin/mlogarch
fi
echo "Demo workspace ready in $demo. To run mlogarch there, from a terminal:"
echo "  cd $demo && MLOG_DRIVE_A=$demo/drive-a ../build/bin/mlogarch"
