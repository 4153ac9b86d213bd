#!/usr/bin/env bash
# scripts/install-deps.sh and debian/control name the same build and test
# dependencies: the packages of install-deps.sh --build-depends are those of
# Build-Depends, each with the same build profile (<!nocheck> or none).
# debhelper-compat, the packaging tool's own entry, is left out (install-deps
# names debhelper for the package purpose). The comparison is also shown a
# control file that lost one package and gained another, and must see both.
set -euo pipefail
export LC_ALL=C
top=${1:?usage: dependency_lists_agree.sh SOURCE-FOLDER}

# Build-Depends of a control file (deb-src-control(5)), one entry a line:
# the name, then " <!nocheck>" when so restricted; versions dropped.
build_depends() {
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
       on && /^[ \t]/ { print; next }
       { on = 0 }' "$1" |
    tr ',' '\n' | sed -e 's/([^)]*)//g' -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//' |
    grep -v -e '^$' -e '^debhelper-compat$' | sort
}
# The differences, "-" for install-deps.sh alone, "+" for control alone.
drift() {
  { diff <(bash "$top/scripts/install-deps.sh" --build-depends | sort) <(build_depends "$1") || true; } |
    sed -n -e 's/^< /install-deps.sh only: /p' -e 's/^> /debian\/control only: /p'
}

status=0
found=$(drift "$top/debian/control")
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  echo "scripts/install-deps.sh and debian/control name different dependencies" >&2
  status=1
fi

# A control file that drifted: the comparison must name both differences.
drifted=$(mktemp)
trap 'rm -f "$drifted"' EXIT
sed -e '/^ strace <!nocheck>,$/d' -e 's/^ cmake (>= 3.13),$/ cmake (>= 3.13),\n libdrifted-dev,/' \
  "$top/debian/control" >"$drifted"
found=$(drift "$drifted")
for expected in "install-deps.sh only: strace <!nocheck>" "debian/control only: libdrifted-dev"; do
  grep -qxF "$expected" <<<"$found" || { echo "a drifted control file: \"$expected\" not seen in: $found" >&2; status=1; }
done
exit $status
