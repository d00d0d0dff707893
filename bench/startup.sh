#!/usr/bin/env bash
# Start-up of the real program: from launch to its main window being on screen, over a few runs,
# and their median, against a bare Qt window (a QMainWindow with one label) started in turn with
# it in the same run, so that both meet the same machine. The timer waits on the X server's map
# events: a timer that kept asking the server would take the processor from the start it measures.
# Usage: bench/startup.sh [build/corvalen] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/corvalen}
runs=${2:-5}
timer=build/bench/window_shown
bare=build/bench/bare_window
for tool in "$timer" "$bare"; do
  [ -x "$tool" ] || { echo "build the benchmarks first: $tool is missing" >&2; exit 2; }
done
source scripts/deps.sh
corvalen_install_bench_deps >&2 || exit 1
source tests/e2e/lib.sh
e2e_start_x
e2e_prepare "$binary"
e2e_write_cfg 0 "$E2E_WORK/"
# A desktop session's runtime folder (/run/user/N) is a tmpfs: the single-instance lock, which is
# synced as it is taken, costs no disk there.
runtime=$(mktemp -d -p /dev/shm)
# A desktop session has a session bus too. Without one, Qt's accessibility bridge has libdbus try
# to start a bus for it (a fork and a search of the PATH for dbus-launch) as the first widget
# gets its text, a cost no desktop start pays; CORVALEN_BENCH_NO_BUS=1 measures that anyway.
session=()
bus=none
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  bus=yes
elif [ -z "${CORVALEN_BENCH_NO_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  session=(dbus-run-session --)
  bus=yes
fi
echo "session bus: $bus"
# One start of each in turn; the times in ms, one per line, into $1.
program_times=$(mktemp)
bare_times=$(mktemp)
status=0
for ((run = 1; run <= runs; run++)); do
  for which in program bare; do
    if [ $which = program ]; then
      out=$(XDG_RUNTIME_DIR=$runtime "${session[@]}" "$timer" Corvalen 1 "$E2E_WORK/corvalen") || status=$?
      file=$program_times
    else
      out=$(XDG_RUNTIME_DIR=$runtime "${session[@]}" "$timer" "Bare window" 1 "$bare") || status=$?
      file=$bare_times
    fi
    [ $status -eq 0 ] || break 2
    ms=$(sed -n 's/^run 1: \([0-9.]*\) ms.*/\1/p' <<<"$out")
    echo "run $run: $which $ms ms"
    echo "$ms" >>"$file"
  done
done
median() { sort -n "$1" | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
if [ $status -eq 0 ]; then
  p=$(median "$program_times")
  b=$(median "$bare_times")
  echo "median: Corvalen $p ms, bare Qt window $b ms, ratio $(awk -v p="$p" -v b="$b" 'BEGIN {printf "%.2f", p / b}')"
fi
rm -rf "$runtime" "$program_times" "$bare_times"
exit $status
