#!/usr/bin/env bash
# The program folder on a slow disk (every fsync and rename takes DELAY ms, through the shared
# slowfs tool), as an SD card or a dying disk is:
#  - the start: from launch to the main window shown, on an ordinary disk and on the slow one;
#    after a crash, to the resume question shown;
#  - the quit: five laps taken while the database is writing, then File > Quit, to the end of the
#    process, also counted in syncs of the slow disk.
# Goals: each start within the ordinary one plus 0.5 s; the quit within two syncs.
# Usage: bench/slow_disk.sh [build/corvalen] [delay_ms] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/corvalen}
delay=${2:-3000}
runs=${3:-3}
timer=${WINDOW_SHOWN:-build/bench/window_shown}
[ -x "$timer" ] || { echo "build the benchmarks first: $timer is missing" >&2; exit 2; }
source scripts/deps.sh
corvalen_install_bench_deps >&2 || exit 1
slowfs=$(realpath ../shared/tools/slowfs 2>/dev/null || true)
[ -x "$slowfs" ] || { echo "no slowfs tool at ../shared/tools/slowfs" >&2; exit 2; }

source tests/e2e/lib.sh
e2e_start_x
e2e_prepare "$binary"
e2e_write_cfg 0 "$E2E_WORK/"
slow="$E2E_WORK/slow"
mkdir -p "$E2E_WORK/disk" "$slow"
"$slowfs" "$E2E_WORK/disk" "$slow" "$delay" 2>/dev/null &
E2E_PIDS+=($!)
for i in $(seq 1 50); do mountpoint -q "$slow" && break; sleep 0.1; done
mountpoint -q "$slow" || { echo "the slow disk did not mount" >&2; exit 1; }
slow_disk_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  fusermount3 -u -z "$slow" 2>/dev/null || true
  E2E_PIDS=()
  e2e_cleanup
}
trap slow_disk_cleanup EXIT
cp "$E2E_WORK"/corvalen "$E2E_WORK"/libcorvalen_*.so "$E2E_WORK/lap.cfg" "$slow/" 2>/dev/null || true
# A desktop's runtime folder is a tmpfs: the single-instance lock costs no disk there.
export XDG_RUNTIME_DIR=$(mktemp -d -p /dev/shm)
session=()
command -v dbus-run-session >/dev/null && session=(dbus-run-session --)
median() { awk '/^median/ {print int($2)}'; }

ordinary=$("${session[@]}" "$timer" Corvalen "$runs" "$E2E_WORK/corvalen" | median)
echo "start, ordinary disk: ${ordinary} ms to the window (median of $runs)"
clean=$("${session[@]}" "$timer" Corvalen "$runs" "$slow/corvalen" | median)
echo "start, ${delay} ms disk: ${clean} ms to the window (median of $runs)"

# A crash with laps kept: the start after it shows the window, then the resume question.
crash_times=()
for run in $(seq 1 "$runs"); do
  "$slow/corvalen" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  E2E_PIDS+=($E2E_APP)
  win=$(e2e_main_window)
  for i in 1 2 3; do xdotool key --window "$win" --delay 0 Return; sleep 0.2; done
  sleep 1
  kill -9 "$E2E_APP"
  wait "$E2E_APP" 2>/dev/null || true
  ms=$("${session[@]}" "$timer" --nth 2 Corvalen 1 "$slow/corvalen" | median)
  crash_times+=("$ms")
  echo "start after a crash, ${delay} ms disk: ${ms} ms to the resume question"
done
crashed=$(printf '%s\n' "${crash_times[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')

# Five laps while the database writes the first, then Quit.
"$slow/corvalen" >"$E2E_WORK/app.log" 2>&1 &
E2E_APP=$!
E2E_PIDS+=($E2E_APP)
win=$(e2e_main_window)
# The question from the last crash round comes first: No.
sleep $(( (delay * 3) / 1000 + 1 ))
if box=$(e2e_box); then
  xdotool windowfocus "$box"
  xdotool key Tab space
  sleep 0.5
fi
xdotool windowfocus "$win"
sleep $(( (delay * 2) / 1000 + 1 ))
for i in 1 2 3 4 5; do xdotool key --delay 0 Return; sleep 0.1; done
xdotool key alt+f
sleep 0.3
started=$(e2e_now_ms)
xdotool key x
e2e_wait_exit "$E2E_APP" 1200
ended=$(e2e_now_ms)
[ "$E2E_EXIT" = 0 ] || { echo "the quit did not end the program: $E2E_EXIT" >&2; exit 1; }
quit=$((ended - started))
echo "quit with 5 laps waiting, ${delay} ms disk: ${quit} ms ($(awk -v q="$quit" -v d="$delay" 'BEGIN {printf "%.2f", q / d}') syncs)"

verdict() { [ "$1" -le "$2" ] && echo ok || echo MISSED; }
echo "goal: start within $((ordinary + 500)) ms: clean $(verdict "$clean" $((ordinary + 500))), after a crash $(verdict "$crashed" $((ordinary + 500))); quit within $((2 * delay)) ms: $(verdict "$quit" $((2 * delay)))"
