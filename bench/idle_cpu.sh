#!/usr/bin/env bash
# CPU used by the running program while idle (the millisecond tick chain running, no device
# input, nothing happening), as a share of one core, over a number of seconds.
# Usage: bench/idle_cpu.sh [build/corvalen] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/corvalen}
seconds=${2:-20}
source tests/e2e/lib.sh
e2e_start_x
e2e_prepare "$binary"
e2e_write_cfg 0 "$E2E_WORK/"
e2e_start_app
e2e_main_window >/dev/null
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$E2E_APP/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
echo "idle CPU over ${seconds}s: $(awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "%.2f", (a - b) / hz / s * 100 }')% of one core"
