#!/usr/bin/env bash
# Builds in Release, runs every benchmark under bench/ (each runs its rivals
# side by side in the same run) and prints one table: medians, 99th
# percentiles, ratios and the targets. Wakeups are the voluntary context
# switches of /proc/PID/status over the idle window, a second. The benchmarks' own reports are kept
# in build-bench/bench-logs/. Takes a few minutes; --no-big skips the copy of
# 20 files of 50 MiB (which otherwise runs when there are 3.5 GB free).
set -euo pipefail
cd "$(dirname "$0")/.."
big=()
for arg in "$@"; do
  case $arg in
    --no-big | --big) big=("$arg") ;;
    *) echo "usage: scripts/bench.sh [--no-big | --big]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh bench

dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMLOG_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target mlogarch_bench echo_bench copy_bench fat_bench fat_image_sizes_bench chart_bench >/dev/null
logs=$dir/bench-logs
mkdir -p "$logs"

run() {  # name, then the command; its report goes to $logs/name.txt
  local name=$1; shift
  echo "running $name ..." >&2
  if ! "$@" >"$logs/$name.txt" 2>&1; then
    echo "$name failed; its report:" >&2
    cat "$logs/$name.txt" >&2
    : >"$logs/$name.txt"
  fi
}
run mlogarch "$dir/bin/mlogarch_bench"
run echo "$dir/bin/echo_bench"
run copy "$dir/bin/copy_bench" --dir "$dir" "${big[@]}"
run fat "$dir/bin/fat_bench" --dir "$dir"
run fatsizes "$dir/bin/fat_image_sizes_bench" --dir "$dir"
run chart "$dir/bin/chart_bench"

# One table from the six reports. Verdicts are worked out here from the
# numbers, so that every row is judged by the same rule.
awk -v arch="$logs/mlogarch.txt" -v echo_="$logs/echo.txt" -v copy="$logs/copy.txt" -v fat="$logs/fat.txt" \
  -v sizes="$logs/fatsizes.txt" -v chart="$logs/chart.txt" '
function row(what, ours, rivals, ratio, target, verdict) {
  printf "%-38s %-11s %-27s %-7s %-22s %s\n", what, ours, rivals, ratio, target, verdict
}
function judge(ok) { return ok ? "met" : "NOT MET" }
function missing(what, why) { row(what, "-", "-", "-", "-", why) }
BEGIN {
  while ((getline line < arch) > 0) {
    n = split(line, f, " ")
    if (f[1] == "mlogarch" || f[1] == "vim" || f[1] == "nano") {
      idle[f[1]] = f[2]; med[f[1]] = f[3]; p99[f[1]] = f[4]; bytes[f[1]] = f[5]; start[f[1]] = f[6]; wake[f[1]] = f[8]
    }
  }
  while ((getline line < echo_) > 0) {
    n = split(line, f, " ")
    if (n >= 7 && f[4] == "us" && f[6] == "us") {
      name = (f[1] == "vim" || f[1] == "nano") ? "demo-" f[1] : "demo"
      idle[name] = f[2]; med[name] = f[3] / 1000; p99[name] = f[5] / 1000; bytes[name] = f[7]; wake[name] = f[8]
    }
  }
  section = ""
  while ((getline line < copy) > 0) {
    if (line ~ /^2000 files/) section = "small"
    else if (line ~ /^20 files of 50 MiB: skipped/) bigSkipped = line
    else if (line ~ /^20 files/) section = "big"
    else if (line ~ /median/) { split(line, f, " "); copied[section, f[1]] = f[3] }
  }
  section = ""
  while ((getline line < fat) > 0) {
    if (line ~ /^backup/) section = "backup"
    else if (line ~ /^restore/) section = "restore"
    else if (line ~ /median/) { split(line, f, " "); image[section, f[1]] = f[3] }
  }
  sized = 0
  while ((getline line < sizes) > 0) {
    if (line ~ /^backup of 3 files/) { ++sized; sizeSection = "backup"; sub(/^backup of 3 files of 3 KiB onto /, "", line); sub(/, [0-9]+ rounds$/, "", line); sizeName[sized] = line }
    else if (line ~ /^restore of the 3 files/) sizeSection = "restore"
    else if (line ~ /median/) { split(line, f, " "); if (sizeSection == "restore") restoreTime[sized, f[1]] = f[3]; else sizeTime[sized, f[1]] = f[3] }
    else if (line ~ /bytes written:/) {
      split(line, f, /[ ,;]+/)
      for (i = 1; i <= length(f); ++i) {
        if (f[i] == "mlogcmd" && f[i + 1] ~ /^[0-9]+$/) sizeBytes[sized, "mlogcmd"] = f[i + 1]
        if (f[i] == "mcopy" && f[i + 1] ~ /^[0-9]+$/) sizeBytes[sized, "mcopy"] = f[i + 1]
      }
    }
  }
  while ((getline line < chart) > 0) {
    split(line, f, " ")
    if (f[1] == "mlogbar") chartOurs = f[2]
    if (f[1] == "gnuplot" && f[2] == "pngcairo") chartTheirs = f[3]
    if (f[1] == "mlogbar-terminal") cellsOurs = f[2]
    if (f[1] == "gnuplot" && f[2] == "dumb") cellsTheirs = f[3]
  }

  row("measure", "ours", "rivals (same run)", "ratio", "target", "verdict")
  row("-------", "----", "-----------------", "-----", "------", "-------")
  for (k = 0; k < 2; ++k) {
    who = k == 0 ? "mlogarch" : "demo"
    label = k == 0 ? "mlogarch at the file-name prompt:" : "console demo at its field:"
    v = k == 0 ? "vim" : "demo-vim"; nn = k == 0 ? "nano" : "demo-nano"
    if (!(who in med)) { missing(label, "not measured"); continue }
    print label
    row("  idle CPU (% of a core)", idle[who], "vim " idle[v] ", nano " idle[nn], "-", "< 0.2", judge(idle[who] < 0.2))
    row("  wakeups a second, idle", wake[who], "vim " wake[v] ", nano " wake[nn], "-", "0", judge(wake[who] + 0 == 0))
    fastest = med[v] < med[nn] ? med[v] : med[nn]
    row("  key to echo, median (ms)", sprintf("%.3f", med[who]),
        sprintf("vim %.3f, nano %.3f", med[v], med[nn]), sprintf("%.2f", med[who] / fastest),
        "<= faster rival", judge(med[who] <= fastest))
    row("  key to echo, p99 (ms)", sprintf("%.3f", p99[who]), sprintf("vim %.3f, nano %.3f", p99[v], p99[nn]),
        "-", "(reported)", "-")
    row("  bytes written per key", bytes[who], "vim " bytes[v] ", nano " bytes[nn], "-", "<= 13", judge(bytes[who] <= 13))
    if (k == 0)
      row("  start to full menu, median (ms)", start[who], "vim " start[v] ", nano " start[nn], "-", "< 20",
          judge(start[who] < 20))
  }
  print "COPY (mlogcmd, durable) vs cp:"
  if (("small", "mlogcmd") in copied) {
    ours = copied["small", "mlogcmd"]; cp = copied["small", "cp"]; cps = copied["small", "cp+sync"]
    row("  2000 files of 1-8 KiB, median (s)", ours, "cp " cp, sprintf("%.2fx", ours / cp), "<= 1.3x cp",
        judge(ours / cp <= 1.3))
    row("", "", "cp+sync " cps, sprintf("%.2fx", ours / cps), "<= 0.5x cp+sync", judge(ours / cps <= 0.5))
  } else missing("  2000 files of 1-8 KiB", "not measured")
  if (("big", "mlogcmd") in copied) {
    ours = copied["big", "mlogcmd"]; cps = copied["big", "cp+sync"]
    row("  20 files of 50 MiB, median (s)", ours, "cp+sync " cps, sprintf("%.2fx", ours / cps), "<= 1.1x cp+sync",
        judge(ours / cps <= 1.1))
  } else missing("  20 files of 50 MiB", bigSkipped != "" ? "skipped (--big runs it)" : "not measured")
  print "COPY onto and from a 1.44 MB FAT image (mlogcmd, durable) vs mcopy:"
  for (k = 0; k < 2; ++k) {
    part = k == 0 ? "backup" : "restore"
    label = k == 0 ? "  backup, 100 files of 1-8 KiB (ms)" : "  restore, the same 100 files (ms)"
    if (!((part, "mlogcmd") in image)) { missing(label, "not measured"); continue }
    ours = image[part, "mlogcmd"]; mc = image[part, "mcopy"]; mcs = image[part, "mcopy+sync"]
    row(label, ours, "mcopy " mc, sprintf("%.2fx", ours / mc), "<= 1.5x mcopy", judge(ours / mc <= 1.5))
    row("", "", "mcopy+sync " mcs, sprintf("%.2fx", ours / mcs), "<= 1.3x mcopy+sync", judge(ours / mcs <= 1.3))
  }
  print "A backup of 3 files of 3 KiB onto sparse FAT images, and their restore (mlogcmd, durable) vs mcopy:"
  if (sized == 0) missing("  every size", "not measured")
  for (k = 1; k <= sized; ++k) {
    ours = sizeTime[k, "mlogcmd"]; mcs = sizeTime[k, "mcopy+sync"]
    row("  " sizeName[k] " (ms)", ours, "mcopy+sync " mcs, sprintf("%.2fx", ours / mcs), "<= 1.5x mcopy+sync",
        judge(ours / mcs <= 1.5))
    ob = sizeBytes[k, "mlogcmd"]; mb = sizeBytes[k, "mcopy"]
    row("    bytes written", ob, "mcopy " mb, sprintf("%.2fx", ob / mb), "<= 4x mcopy", judge(ob / mb <= 4))
    if ((k, "mlogcmd") in restoreTime) {
      ours = restoreTime[k, "mlogcmd"]; mcs = restoreTime[k, "mcopy+sync"]
      row("    restore (ms)", ours, "mcopy+sync " mcs, sprintf("%.2fx", ours / mcs), "<= 1.5x mcopy+sync",
          judge(ours / mcs <= 1.5))
    } else missing("    restore (ms)", "not measured")
  }
  print "mlogbar chart to a 640x480 PNG, whole process:"
  if (chartOurs != "" && chartTheirs != "")
    row("  median (ms)", chartOurs, "gnuplot " chartTheirs, sprintf("%.1fx", chartTheirs / chartOurs),
        ">= 10x faster", judge(chartTheirs / chartOurs >= 10))
  else missing("  median (ms)", "not measured")
  print "mlogbar chart in characters to an 80x25 pseudo-terminal, whole process:"
  if (cellsOurs != "" && cellsTheirs != "")
    row("  median (ms)", cellsOurs, "gnuplot dumb " cellsTheirs, sprintf("%.1fx", cellsTheirs / cellsOurs),
        ">= 1x (as fast)", judge(cellsTheirs / cellsOurs >= 1))
  else missing("  median (ms)", "not measured")
}'
echo "(the benchmarks' own reports: $logs/)"
