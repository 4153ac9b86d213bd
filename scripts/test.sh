#!/usr/bin/env bash
# Sets up everything and runs every test: a normal build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, each with its full CTest
# run; then the whole tree (benchmarks included) built with clang, and the
# fuzz targets; then the Debian package, built with its tests, checked by
# lintian, installed, run from another folder and purged again; last the
# Windows build under wine (scripts/windows.sh). Warnings are
# errors here (MLOG_WERROR=OFF in the environment turns that off, e.g. for a
# newer compiler). It ends with what was skipped and why: tests that need
# root (loop devices, mounts) skip for an ordinary user, and the package
# round trip needs root or sudo without a password.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test fuzz package

jobs=$(nproc)
werror=-DMLOG_WERROR=${MLOG_WERROR:-ON}
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$werror" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
skipped=()
# The tests of the last CTest run in $1 that skipped, with the reason each
# gave (GoogleTest prints it between "Skipped" and "[  SKIPPED ]").
note_skipped() {
  local log=$1/Testing/Temporary/LastTest.log line
  [ -f "$log" ] || return 0
  while IFS= read -r line; do skipped+=("$1: $line"); done < <(awk '
    /^\[ RUN      \] / { name = $4 }
    / Skipped$/ { reason = ""; within = 1; next }
    within && /^\[  SKIPPED \] / { print name ": " (reason == "" ? "no reason given" : reason); within = 0; next }
    within { reason = reason (reason == "" ? "" : " ") $0 }' "$log")
}
# Each test has its own time limit; --timeout is for one that has none.
run_suite() {
  configure_and_build "$@"
  ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 60
  note_skipped "$1"
}

run_suite build
run_suite build-sanitize -DMLOG_SANITIZE=ON -DMLOG_BENCH=OFF
CC=clang CXX=clang++ configure_and_build build-clang
bash scripts/fuzz.sh
package_log=$(mktemp)
trap 'rm -f "$package_log"' EXIT
bash scripts/package.sh --round-trip build/bin/installed_programs_test | tee "$package_log"
round_trip=$(sed -n 's/^package round trip skipped: //p' "$package_log")
bash scripts/windows.sh

echo
if [ ${#skipped[@]} -eq 0 ]; then
  echo "skipped: no test"
else
  echo "skipped: ${#skipped[@]} test runs"
  printf '  %s\n' "${skipped[@]}"
fi
if [ -n "$round_trip" ]; then
  echo "!!! THE PACKAGE ROUND TRIP DID NOT RUN: $round_trip"
  echo "!!! The packages were built and checked, never installed and tried here."
fi
