#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs, and only those:
#   build    build the programs
#   demo     build them and make the demo's diskette image (scripts/demo.sh)
#   test     build everything and run the tests, also under clang (scripts/test.sh)
#   bench    run the benchmarks beside their rivals (scripts/bench.sh)
#   fuzz     build and run the fuzz targets with clang (scripts/fuzz.sh)
#   package  build the Debian package and check it with lintian
#   windows  cross-build the Windows programs with mingw-w64 and run their
#            tests under wine, zip them (scripts/windows.sh)
# Several purposes may be given. Non-interactive and idempotent: packages
# already present are left alone. debian/control names the same build
# dependencies; the package build checks them (dpkg-checkbuilddeps).
set -euo pipefail

build=(build-essential cmake ninja-build pkg-config zlib1g-dev libpng-dev libsdl2-dev libchafa-dev
  libncurses-dev console-setup-linux)
test_support=(libvterm-dev)
# What the tests run against: terminfo entries of many terminals, a Latin-1
# locale built on the spot, an X server and its client library, the
# independent FAT tools that check our disk images, and strace, which stops
# a COPY at each of its writes.
test_tools=(libgtest-dev libgmock-dev libx11-dev xvfb groff-base ncurses-base ncurses-term locales
  dosfstools mtools xfsprogs strace)
declare -A needs=(
  [build]="${build[*]}"
  [demo]="${build[*]} dosfstools"
  [test]="${build[*]} ${test_support[*]} ${test_tools[*]} clang"
  [bench]="${build[*]} ${test_support[*]} vim nano gnuplot-nox dosfstools mtools"
  [fuzz]="${build[*]} ${test_support[*]} clang libclang-rt-14-dev"
  [package]="${build[*]} ${test_support[*]} ${test_tools[*]} dpkg-dev debhelper fakeroot lintian"
  # The -posix variants of mingw-w64 for std::thread; gtest is built from
  # Debian's googletest sources with them; groff-base turns the manual pages
  # into text for the zip.
  [windows]="cmake ninja-build pkg-config g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest wine64 zip groff-base"
)

[ $# -gt 0 ] || { echo "usage: scripts/install-deps.sh build|demo|test|bench|fuzz|package|windows..." >&2; exit 2; }
packages=()
for purpose in "$@"; do
  [ -n "${needs[$purpose]:-}" ] || { echo "install-deps.sh: no purpose '$purpose' (build, demo, test, bench, fuzz, package, windows)" >&2; exit 2; }
  read -ra list <<<"${needs[$purpose]}"
  packages+=("${list[@]}")
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
