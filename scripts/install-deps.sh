#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Non-interactive and idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev libsdl2-dev libchafa-dev libpng-dev libx11-dev libncurses-dev
  ncurses-base ncurses-term locales
  clang libclang-rt-14-dev
  xvfb xauth vim nano gnuplot-nox tmux screen
  console-setup-linux
  dosfstools mtools xfsprogs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
