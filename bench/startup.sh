#!/usr/bin/env bash
# Start-up of the real program: from launch to its main window being on screen, over a few runs,
# and their median.
# Usage: bench/startup.sh [build/corvalen] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/corvalen}
runs=${2:-5}
source tests/e2e/lib.sh
e2e_start_x
e2e_prepare "$binary"
e2e_write_cfg 0 "$E2E_WORK/"
times=()
for i in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  e2e_start_app
  until xdotool search --onlyvisible --name '^Corvalen$' >/dev/null 2>&1; do sleep 0.002; done
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
  echo "run $i: ${times[-1]} ms to the window shown"
  kill "$E2E_APP"
  wait "$E2E_APP" 2>/dev/null || true
done
echo "median: $(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}') ms"
