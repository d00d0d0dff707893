#!/usr/bin/env bash
# Press-to-stamp error of the real program under Xvfb: pairs of Enter presses 40 ms apart, with
# automatic saving on and the save folder on a slow disk (every fsync and rename takes DELAY ms,
# through the shared slowfs tool). Each pair's second lap should read 40 ms; the error is what the
# recorded lap time differs from that.
# Usage: bench/press_stamp.sh [build/corvalen] [pairs] [delay_ms]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/corvalen}
pairs=${2:-30}
delay=${3:-100}
source scripts/deps.sh
corvalen_install_bench_deps
slowfs=$(realpath ../shared/tools/slowfs 2>/dev/null || true)
[ -x "$slowfs" ] || { echo "no slowfs tool at ../shared/tools/slowfs" >&2; exit 2; }

source tests/e2e/lib.sh
e2e_start_x
e2e_prepare "$binary"
mkdir -p "$E2E_WORK/disk" "$E2E_WORK/slow"
"$slowfs" "$E2E_WORK/disk" "$E2E_WORK/slow" "$delay" &
E2E_PIDS+=($!)
for i in $(seq 1 50); do mountpoint -q "$E2E_WORK/slow" && break; sleep 0.1; done
mountpoint -q "$E2E_WORK/slow" || { echo "the slow disk did not mount" >&2; exit 1; }
unmount() { fusermount3 -u "$E2E_WORK/slow" 2>/dev/null || true; }
trap 'unmount; e2e_cleanup' EXIT

e2e_write_cfg 1 "$E2E_WORK/slow/"
e2e_start_app
win=$(e2e_main_window)
sleep 1
xdotool windowfocus "$win"
for i in $(seq 1 "$pairs"); do
  xdotool key --delay 40 Return Return
  sleep 0.3
done
sleep 1
xdotool key alt+f
sleep 0.3
xdotool key x
e2e_wait_exit "$E2E_APP" 400
file=$(ls "$E2E_WORK"/disk/[0-9]*_[0-9]*.txt | head -n 1)
# Rows 2, 4, 6, ... are the second press of each pair.
awk -F, 'NR > 1 && NR % 2 == 0 {
  split($4, t, /[:.]/); ms = t[1] * 3600000 + t[2] * 60000 + t[3] * 1000 + t[4]
  print ms - 40 }' "$file" | sort -n | awk '
  { v[NR] = $1; a = $1 < 0 ? -$1 : $1; if (a > worst) worst = a }
  END { printf "pairs %d  error (recorded - 40 ms): min %d  median %d  max %d  worst |error| %d ms\n",
        NR, v[1], v[int((NR + 1) / 2)], v[NR], worst }'
