#!/usr/bin/env bash
# Sets up everything, builds, prepares a demo workspace and starts mlogarch in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
