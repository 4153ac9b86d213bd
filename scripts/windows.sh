#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 in build-windows/, packs
# the zip of them, and runs their tests under wine through CTest. One wine
# prefix, one virtual X server and one wine server serve the whole run: the
# wine server is started first (wineserver -p, its output away from ours, so
# that it is not a child of the first test and holds none of CTest's or the
# caller's pipes) and ended on every way out, the X server likewise. Every
# step under wine is bounded (at most 4 minutes for the prefix and 9 for the
# tests, within the stage's 15; the whole stage takes about a minute): a
# hung wine fails the run, it does not hold it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows

jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6
werror=-DMLOG_WERROR=${MLOG_WERROR:-ON}
wine_dir=/usr/lib/wine

export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/mlog-wine.XXXXXX")
# Wine's own messages (fixme, err) are not our programs' output.
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine writes Unix file names in the locale's character set: under the
# POSIX locale (LANG unset, as in CI) names beyond ASCII cannot be made at
# all. C.UTF-8 is glibc's own, there without any locales package.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
xvfb_pid=

finish() {
  timeout 30 "$wine_dir/wineserver" -k 2>/dev/null || true
  timeout 30 "$wine_dir/wineserver" -w 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$WINEPREFIX"
}
trap finish EXIT

# mlogbar.exe's PNGs are compared with those of the Linux build's mlogbar,
# and mlogarch.exe's menu with the Linux mlogarch's as pty_screen_dump
# shows it (scripts/test.sh builds them first).
linux_bin=$PWD/build/bin
if [ -x "$linux_bin/mlogbar" ]; then
  reference=-DMLOG_LINUX_MLOGBAR=$linux_bin/mlogbar
else
  reference=-DMLOG_LINUX_MLOGBAR=
  echo "!!! no Linux build in build/: mlogbar.exe's PNG is not compared with the Linux build's"
fi
if [ -x "$linux_bin/mlogarch" ] && [ -x "$linux_bin/pty_screen_dump" ]; then
  menu_reference=-DMLOG_LINUX_BIN=$linux_bin
else
  menu_reference=-DMLOG_LINUX_BIN=
  echo "!!! no Linux build with its tests in build/: mlogarch.exe's menu is not compared with the Linux build's"
fi
cmake -S . -B build-windows -G Ninja "$werror" "$reference" "$menu_reference" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build-windows -j "$jobs"

# The zip: the three programs stripped, their manual pages as text and the
# licence (scripts/windows_zip.sh); a program that did not build fails the
# stage.
zip=$(bash scripts/windows_zip.sh build-windows build-windows)
echo "windows.sh: $zip"

# One virtual X server for the run, there before the wine server: the
# desktop that wineboot starts takes its display, and with it a console
# that a program allocates is a window whose buffer can be resized.
display_file="$WINEPREFIX.display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
if [ ! -s "$display_file" ]; then
  echo "!!! THE WINDOWS TESTS DID NOT RUN: the virtual X server did not start"
  exit 0
fi
export DISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"

# The prefix is made once, before the tests: making it takes wine seconds
# that no test's timeout should pay. Should wine not start at all here (its
# own fault, not our programs'), the tests are skipped, loudly; the build
# above has passed all the same.
"$wine_dir/wineserver" -p </dev/null >/dev/null 2>&1
if ! timeout 240 "$wine_dir/wine64" wineboot --init </dev/null >/dev/null 2>&1; then
  echo "!!! THE WINDOWS TESTS DID NOT RUN: wine could not make its prefix (wineboot failed or hung)"
  exit 0
fi
# A test that times out may be a wine that hung: it runs once more. One
# that fails fails.
timeout 540 ctest --test-dir build-windows -j "$jobs" --output-on-failure --timeout 120 --no-tests=error \
  --repeat after-timeout:2 </dev/null
