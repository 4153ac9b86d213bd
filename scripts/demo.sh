#!/usr/bin/env bash
# Sets up what the programs need, builds them alone (no tests, no
# benchmarks) in build-demo/, prepares the demo workspace demo/ and runs
# mlogarch there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
cmake -S . -B build-demo -G Ninja -DMLOG_TESTS=OFF -DMLOG_BENCH=OFF >/dev/null
cmake --build build-demo -j "$(nproc)"
bin=$PWD/build-demo/bin

# The demo workspace: data files, the main program's screen image, an empty
# folder as drive A, a freshly formatted 1.44 MB diskette image as drive B
# and the chart's figures. Files already there are kept, so what a restore
# brought back, or a backup put on a drive, stays as it is.
demo=$PWD/demo
mkdir -p "$demo/mntdata" "$demo/drive-a"
# mkfs.fat lives in sbin, which an ordinary user's PATH may lack.
[ -e "$demo/drive-b.img" ] || PATH=$PATH:/usr/sbin:/sbin mkfs.fat -C -n MOTORLOG "$demo/drive-b.img" 1440 >/dev/null
sample() {  # sample NAME LINE...: a data file with CR LF line ends, unless it exists
  local file=$demo/mntdata/$1; shift
  [ -e "$file" ] || printf '%s\r\n' "$@" >"$file"
}
sample VEHICLES.DAT "1,1988,Chevrolet,Cavalier,1G1JC11" "2,1985,Ford,F-150,1FTEF14"
sample SERVICE.DAT "1,03/12/1990,Oil and filter,18.95" "1,06/02/1990,Tires rotated,12.00" \
  "2,04/21/1990,Brake pads,64.50"
sample PARTS.DAT "PF25,Oil filter,3.49" "MC5W30,Motor oil 5W-30,1.19"
sample EXPENSE.DAT "1990,01,82.40" "1990,02,15.00" "1990,03,18.95"
"$bin/mkscreen" "$demo/mlogmain.scc"
[ -e "$demo/mlogbar.dat" ] ||
  printf '%s\n' 82.40 15.00 18.95 64.50 0 12.00 230.10 45.00 9.99 120.00 33.30 75.25 >"$demo/mlogbar.dat"

next_steps() {
  echo "The demo workspace is $demo. To go on, from a terminal:"
  echo "  cd $demo"
  echo "  MLOG_DRIVE_A=\$PWD/drive-a MLOG_DRIVE_B=\$PWD/drive-b.img $bin/mlogarch  # back up to A or B, restore"
  echo "  mdir -i drive-b.img ::MNTDATA  # what a backup put on drive B (mtools)"
  echo "  $bin/mlogbar  # the chart of mlogbar.dat"
}
if [ -t 0 ] && [ -t 1 ]; then
  # The scripts run through the mlogcmd beside mlogarch.
  (cd "$demo" && unset COMSPEC && MLOG_DRIVE_A=$demo/drive-a MLOG_DRIVE_B=$demo/drive-b.img "$bin/mlogarch")
fi
next_steps
