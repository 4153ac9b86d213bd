#!/usr/bin/env bash
# Builds the Debian packages from a clean copy of this checkout (tracked and
# new files, nothing ignored) with dpkg-buildpackage, tests included unless
# DEB_BUILD_OPTIONS says nocheck, and checks them with lintian: no error, no
# warning. The packages end up in build-package/.
#
# --round-trip TEST: then installs them with dpkg -i, runs TEST (the
# installed-programs test of a build, build/bin/installed_programs_test)
# against /usr/bin from another folder, checks that every program tells the
# package's version, and removes them again with dpkg --purge, leaving the
# package database as it found it. Needs root. Where motorlog is installed
# already, or there is no root, the round trip is skipped with a message (an
# error when CI=true).
set -euo pipefail
cd "$(dirname "$0")/.."
round_trip_test=
case ${1:-} in
  --round-trip) round_trip_test=$(realpath "${2:?--round-trip needs the test program}") ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--round-trip TEST]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh package

out=$PWD/build-package
rm -rf "$out"
mkdir -p "$out/motorlog"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar -c --null --ignore-failed-read -T - 2>/dev/null |
    tar -x -C "$out/motorlog"
else
  tar -c --exclude='./build*' --exclude=./demo --exclude='./obj-*' . | tar -x -C "$out/motorlog"
fi

echo "building the packages in $out ..."
case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) export DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" ;;
esac
if ! (cd "$out/motorlog" && timeout 1800 dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1; then
  tail -n 80 "$out/build.log"
  echo "dpkg-buildpackage failed; the whole log: $out/build.log" >&2
  exit 1
fi
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$out/build.log" || echo "(tests not run: nocheck)"
changes=$(ls "$out"/motorlog_*_*.changes)
echo "lintian $(basename "$changes"):"
status=0
report=$(timeout 600 lintian --fail-on error,warning -I --pedantic "$changes" 2>&1) || status=$?
printf '%s\n' "$report" | grep -v -e '^$' -e 'running with root privileges' || true
[ $status -eq 0 ] || { echo "lintian: errors or warnings (status $status)" >&2; exit 1; }
echo "lintian: no error, no warning"
[ -n "$round_trip_test" ] || exit 0

# The round trip, on a machine that does not have the packages.
skip() {
  if [ "${CI:-}" = true ]; then echo "package round trip: $1" >&2; exit 1; fi
  echo "package round trip skipped: $1"
  exit 0
}
packages=(motorlog motorlog-display-window)
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != not-installed ] &&
    dpkg-query -W "$p" >/dev/null 2>&1; then
    skip "$p is installed here already (dpkg --purge ${packages[*]} to run it)"
  fi
done
if [ "$(id -u)" -eq 0 ]; then sudo=(); elif sudo -n true 2>/dev/null; then sudo=(sudo -n); else
  skip "dpkg -i needs root"
fi
known() { dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' | grep -v '^un' | sort; }
before=$(known)
purge() { "${sudo[@]}" dpkg --purge "${packages[@]}" >/dev/null; }
trap purge EXIT
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
debs=()
for p in "${packages[@]}"; do debs+=("$out/${p}_${version}_$(dpkg --print-architecture).deb"); done
echo "dpkg -i ${debs[*]##*/}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive timeout 300 dpkg -i "${debs[@]}" >/dev/null
elsewhere=$(mktemp -d)
(cd "$elsewhere" && MLOG_INSTALLED_BIN=/usr/bin timeout 300 "$round_trip_test" --gtest_brief=1 </dev/null)
rmdir "$elsewhere"
trap - EXIT
echo "dpkg --purge ${packages[*]}"
purge
after=$(known)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  echo "the package database is not as it was" >&2
  exit 1
fi
for path in /usr/bin/mlogarch /usr/bin/mlogcmd /usr/bin/mlogbar "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/motorlog"; do
  [ ! -e "$path" ] || { echo "$path is still there after the purge" >&2; exit 1; }
done
echo "package round trip: installed, run, purged; the machine is as it was"
