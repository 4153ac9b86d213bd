#!/bin/sh
# mlogcmd.exe with drive A: a FAT diskette image (MLOG_DRIVE_A, a Windows
# path), as on Linux: the host's own tools make the image (mkfs.fat, mcopy)
# and check it after (fsck.fat, mtype), mlogcmd.exe under wine copies from
# it, makes a folder on it and copies into that. Each step under a time
# limit, every write under a 10 MB limit.
#   mlogcmd_image.sh WINE MLOGCMD.EXE FOLDER
set -eu
wine=$1 mlogcmd=$2 folder=$3
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
ulimit -f 20480
fail() {
  echo "mlogcmd_image: $*" >&2
  exit 1
}
printf 'the log\r\n' >LOG.DAT
timeout 60 mkfs.fat -C -n DISK a.img 1440 >/dev/null
timeout 60 mcopy -i a.img LOG.DAT ::LOG.DAT
rm LOG.DAT
printf 'new\r\n' >NEW.DAT
printf '@ECHO OFF\r\nCOPY A:\\LOG.DAT C:\r\nMD A:\\MNTDATA\r\nCOPY NEW.DAT A:\\MNTDATA\r\n' >RUN.BAT
image="Z:$(pwd | tr / '\\')\\a.img"
status=0
MLOG_DRIVE_A=$image timeout 60 "$wine" "$mlogcmd" /C RUN </dev/null >out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "mlogcmd.exe ended with status $status: $(cat out.txt)"
copied='        1 file(s) copied'
[ "$(cat out.txt)" = "$(printf '%s\r\n%s\r' "$copied" "$copied")" ] || fail "it said: $(cat -A out.txt)"
[ "$(cat LOG.DAT)" = "$(printf 'the log\r')" ] || fail "LOG.DAT from the image holds: $(cat -A LOG.DAT)"
[ "$(timeout 60 mtype -i a.img ::MNTDATA/NEW.DAT)" = "$(printf 'new\r')" ] || fail "NEW.DAT on the image is not the file"
timeout 60 fsck.fat -n a.img >fsck.txt 2>&1 || fail "fsck.fat finds the image damaged: $(cat fsck.txt)"
echo "mlogcmd_image: copied from and onto the image, fsck.fat content"
