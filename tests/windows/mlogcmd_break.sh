#!/bin/sh
# Ctrl-C typed while mlogcmd.exe runs a batch job, between its lines (not at
# a key wait): wine's console in a pseudo-terminal (script(1)) makes the
# keyboard's ^C the console's control event, which mlogcmd notes and asks
# about before the next line, as DOS asks "Terminate batch job (Y/N)?"; Y
# ends the job and mlogcmd exits 0. The job loops until then. ^C is typed
# once the job's lines show, so that it cannot come before mlogcmd's handler.
# Bounded: 60 seconds in all, and a 10 MB limit on what is written.
#   mlogcmd_break.sh WINE MLOGCMD.EXE FOLDER
set -eu
# A key written after the program has gone fails; it does not end this.
trap '' PIPE
wine=$1 mlogcmd=$2 folder=$3
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
printf '@ECHO OFF\r\n:again\r\nECHO looping in the job\r\nGOTO again\r\nECHO never\r\n' >RUN.BAT
mkfifo keys
ulimit -f 20480
# script(1) runs the command with $SHELL: here always sh, whose SIGINT from
# the ^C (the terminal's, to its whole foreground group) is trapped, so
# that it waits for mlogcmd.exe and tells its status (dash, unlike bash,
# would end at once).
SHELL=/bin/sh timeout 60 script -qefc "trap : INT; $wine $mlogcmd /C RUN; echo \"exit status \$?\"" typescript <keys >/dev/null &
run=$!
exec 3>keys
for _ in $(seq 300); do
  grep -q 'looping in the job' typescript 2>/dev/null && break
  sleep 0.1
done
printf '\003' >&3 || true
# Y once the question shows (or the wait is over: the checks below tell).
for _ in $(seq 300); do
  grep -q 'Terminate batch job' typescript 2>/dev/null && break
  sleep 0.1
done
printf 'y' >&3 || true
status=0
wait "$run" || status=$?
exec 3>&-
screen=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' typescript | tr -d '\r')
fail() {
  echo "mlogcmd_break: $1" >&2
  printf '%s\n' "$screen" | grep -v '^looping in the job$' | tail -n 20 >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "script(1) or its time limit failed ($status)"
printf '%s\n' "$screen" | grep -q 'Terminate batch job (Y/N)?' || fail "no question after Ctrl-C"
printf '%s\n' "$screen" | grep -q 'exit status 0' || fail "mlogcmd.exe did not end with status 0"
if printf '%s\n' "$screen" | grep -q never; then fail "the job went on past its loop"; fi
echo "mlogcmd_break: Ctrl-C asked, Y ended the job"
