#!/usr/bin/env bash
# Sets up everything and runs every test: a normal build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, each with its full CTest run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

run_suite build
run_suite build-sanitize -DMLOG_SANITIZE=ON -DMLOG_BENCH=OFF
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
