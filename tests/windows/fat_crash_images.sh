#!/bin/sh
# The host's side of the Windows FAT kill tests (fat_backup_killed_win32_test
# under wine, between the two):
#   fat_crash_images.sh make FOLDER    mkfs.fat and mcopy make pristine.img,
#       a 1.44 MB diskette whose MNTDATA holds the old files (old/), which
#       fill its first cluster, and new/, the backup's files: two replace
#       old ones, two are added, so MNTDATA grows.
#   fat_crash_images.sh check FOLDER   each image a killed backup left
#       (killed-MODE-POINT.img, after our next open) is, to fsck.fat -n,
#       sound (journaled) or at worst holds unused clusters or FAT copies
#       that differ (in place); mtype reads every old file in it, and
#       every file there is its old copy or its new one whole. A sound
#       image is removed once checked, a failing one stays.
# Each tool under a time limit, every write under a 4 MB limit.
set -eu
action=$1 folder=$2
ulimit -f 8192
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
fail() {
  echo "fat_crash_images: $*" >&2
  exit 1
}
filled() {  # NAME BYTES CHARACTER
  head -c "$2" /dev/zero | tr '\0' "$3" >"$1"
}

if [ "$action" = make ]; then
  rm -rf "$folder"
  mkdir -p "$folder/old" "$folder/new"
  cd "$folder"
  filled old/A.DAT 3000 a
  filled old/B.DAT 70000 b
  for n in 01 02 03 04 05 06 07 08 09 10 11 12; do filled "old/O$n.DAT" 100 o; done
  filled new/A.DAT 5000 A
  filled new/B.DAT 90000 B
  filled new/C.DAT 1 C
  filled new/D.DAT 20000 D
  timeout 60 mkfs.fat --invariant -C pristine.img 1440 >/dev/null
  timeout 60 mmd -i pristine.img ::MNTDATA
  timeout 60 mcopy -i pristine.img old/* ::MNTDATA/
  exit 0
fi

[ "$action" = check ] || fail "make or check, not $action"
cd "$folder"
checked=0
for image in killed-*.img; do
  [ -e "$image" ] || fail "the kill test left no image to check"
  # fsck.fat's lines but its banner and its summary of the image.
  problems=$(timeout 60 fsck.fat -n "$image" 2>&1 | grep -v -e '^fsck\.fat ' -e "^$image: " || true)
  case $image in
    killed-inplace*)
      problems=$(printf '%s\n' "$problems" | grep -v -e '^Reclaimed [0-9]* unused cluster' \
        -e '^FATs differ but appear to be intact\.$' -e '^  Using first FAT\.$' \
        -e '^Leaving filesystem unchanged\.$' -e '^$' || true) ;;
  esac
  [ -z "$problems" ] || fail "fsck.fat finds in $image: $problems"
  names=$(timeout 60 mdir -b -i "$image" ::MNTDATA) || fail "mdir cannot list MNTDATA of $image"
  for old in old/*; do
    name=${old#old/}
    printf '%s\n' "$names" | grep -q "/$name\$" || fail "$name is not in $image"
  done
  for path in $names; do
    name=${path##*/}
    timeout 60 mtype -i "$image" "::MNTDATA/$name" >read.tmp || fail "mtype cannot read $name of $image"
    if ! { [ -e "old/$name" ] && cmp -s read.tmp "old/$name"; } && ! { [ -e "new/$name" ] && cmp -s read.tmp "new/$name"; }; then
      fail "$name of $image is neither its old copy nor its new one ($(wc -c <read.tmp) bytes)"
    fi
  done
  checked=$((checked + 1))
  rm "$image"  # sound: only a failing image stays for a look
done
rm -f read.tmp
echo "fat_crash_images: $checked killed images sound to fsck.fat, every file old or new to mtype"
