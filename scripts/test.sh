#!/usr/bin/env bash
# Sets up everything and runs every test: a normal build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, each with its full CTest
# run; then the whole tree (benchmarks included) built with clang, and the
# fuzz targets; then the Debian package, built with its tests, checked by
# lintian, installed, run from another folder and purged again; last the
# Windows build under wine (scripts/windows.sh). Warnings are
# errors here (MLOG_WERROR=OFF in the environment turns that off, e.g. for a
# newer compiler).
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
run_suite() {
  configure_and_build "$@"
  ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 600
}

run_suite build
run_suite build-sanitize -DMLOG_SANITIZE=ON -DMLOG_BENCH=OFF
CC=clang CXX=clang++ configure_and_build build-clang
bash scripts/fuzz.sh
bash scripts/package.sh --round-trip build/bin/installed_programs_test
bash scripts/windows.sh
