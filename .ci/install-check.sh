#!/usr/bin/env bash
# The README's Install section, as written, by whoever runs it (root, or a
# user with sudo): build the packages, install both with apt-get, ask each
# program its version, read the manual pages, purge them again.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }

bash scripts/install-deps.sh package
rm -f ../motorlog_*.deb ../motorlog-display-window_*.deb
# The package's tests have run in scripts/test.sh already: this build is the
# README's one without them.
DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b -Pnocheck >../install-check.log 2>&1 ||
  { tail -n 60 ../install-check.log; exit 1; }
(cd .. && apt_get install ./motorlog_*.deb ./motorlog-display-window_*.deb) >/dev/null
trap 'apt_get purge motorlog-display-window motorlog >/dev/null' EXIT
command -v man >/dev/null || apt_get install --no-install-recommends man-db >/dev/null
for program in mlogarch mlogcmd mlogbar; do
  version=$(timeout 10 "$program" --version </dev/null)
  echo "$version"
  [ -n "$version" ]
  page=$(MANPAGER=cat MANWIDTH=80 timeout 30 man "$program" 2>/dev/null </dev/null)
  grep -q "$program" <<<"$page" || { echo "install check: no manual page for $program" >&2; exit 1; }
done
trap - EXIT
apt_get purge motorlog-display-window motorlog >/dev/null
left=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' motorlog motorlog-display-window 2>/dev/null | grep -v '^un' || true)
[ -z "$left" ] || { echo "install check: still installed after the purge: $left" >&2; exit 1; }
echo "install check: built, installed with apt-get, --version, manual pages, purged"
