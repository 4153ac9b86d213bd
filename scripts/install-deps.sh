#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs, and only those:
#   build    build the programs
#   demo     build them and make the demo's diskette image (scripts/demo.sh)
#   test     build everything and run the tests, also under clang (scripts/test.sh)
#   bench    run the benchmarks beside their rivals (scripts/bench.sh), and
#            profile them with perf
#   fuzz     build and run the fuzz targets with clang (scripts/fuzz.sh)
#   package  build the Debian package and check it with lintian
#   windows  cross-build the Windows programs with mingw-w64 and run their
#            tests under wine (scripts/windows.sh)
# Several purposes may be given. Non-interactive (also through sudo, which
# drops DEBIAN_FRONTEND from the environment) and idempotent: packages
# already present are left alone.
#
# --build-depends prints, one a line, what debian/control's Build-Depends
# must name: each package of the package build, those of its tests with
# " <!nocheck>". A test of the suite fails when the two lists part, so a
# package added here for the build or the tests goes there too.
set -euo pipefail

# The package build: Build-Depends of debian/control.
build_depends=(cmake pkg-config console-setup-linux zlib1g-dev libpng-dev libchafa-dev libsdl2-dev libx11-dev libxext-dev libncurses-dev)
# What the tests build with and run against (Build-Depends <!nocheck>): the
# test frameworks and the pseudo-terminal harness's emulator, terminfo
# entries of many terminals (kitty's are a package of their own), a
# Latin-1 locale built on the spot, an X server, the independent FAT tools
# that check our disk images, an ext2 and an XFS (reflinks) to try, loop
# devices (mount's losetup), and strace, which stops a COPY at each of its
# writes.
check_depends=(libgtest-dev libgmock-dev libvterm-dev xvfb groff-base ncurses-base ncurses-term
  kitty-terminfo locales dosfstools mtools e2fsprogs xfsprogs mount strace)
# Not in Build-Depends: the compiler, which Debian takes for granted there
# (build-essential), and ninja, which scripts/ builds with.
toolchain=(build-essential ninja-build)
build=("${toolchain[@]}" "${build_depends[@]}")
# The Windows build: the -posix variants of mingw-w64 (std::thread),
# GoogleTest built from Debian's sources with them, wine to run what they
# build, the FAT tools that make and check the images the Windows FAT tests
# use, a virtual X server for a console window of its own, and zlib for
# mlogbar's PNGs (the mingw build, and the host's for the Linux side of the
# comparison); zip, unzip and groff for the zip of the programs with their
# manual pages as text, and for its test.
windows=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest wine64 dosfstools mtools
  xvfb libz-mingw-w64-dev zlib1g-dev zip unzip groff-base)
declare -A needs=(
  [build]="${build[*]}"
  [demo]="${build[*]} dosfstools mtools"
  [test]="${build[*]} ${check_depends[*]} clang"
  [bench]="${build[*]} libvterm-dev vim nano gnuplot-nox dosfstools mtools linux-perf"
  [fuzz]="${build[*]} libvterm-dev clang libclang-rt-14-dev"
  [package]="${build[*]} ${check_depends[*]} dpkg-dev debhelper fakeroot lintian"
  [windows]="${windows[*]}"
)

if [ "${1:-}" = --build-depends ]; then
  printf '%s\n' "${build_depends[@]}"
  printf '%s <!nocheck>\n' "${check_depends[@]}"
  exit 0
fi
[ $# -gt 0 ] || { echo "usage: scripts/install-deps.sh build|demo|test|bench|fuzz|package|windows... | --build-depends" >&2; exit 2; }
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

# env inside sudo: sudo keeps none of our environment. The lock timeout
# waits for another apt instead of failing at once.
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
apt_get=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
echo "install-deps.sh: installing ${missing[*]}"
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
