#!/usr/bin/env bash
# CPU used by the running program while idle (the millisecond tick chain running, nothing
# happening), as a share of one core, over a number of seconds: with no device input, and with a
# timing device selected (COM1 on a pseudo-terminal, which the poller then also waits on).
# Usage: bench/idle_cpu.sh [build/corvalen] [seconds] [build/tests/pty_pair]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/corvalen}
seconds=${2:-20}
pty_pair=${3:-build/tests/pty_pair}
source tests/e2e/lib.sh
e2e_start_x
e2e_prepare "$binary"
ticks() { awk '{print $14 + $15}' "/proc/$E2E_APP/stat"; }
hz=$(getconf CLK_TCK)

measure() {  # measure LABEL PORT
  e2e_write_cfg 0 "$E2E_WORK/" "$2"
  e2e_start_app
  e2e_main_window >/dev/null
  sleep 2
  local before after
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  echo "idle CPU over ${seconds}s, $1: $(awk -v a="$after" -v b="$before" -v hz="$hz" \
    -v s="$seconds" 'BEGIN { printf "%.2f", (a - b) / hz / s * 100 }')% of one core"
  kill "$E2E_APP"
  wait "$E2E_APP" 2>/dev/null || true
}

measure "no device" ""
if [ -x "$pty_pair" ]; then
  coproc DEVICE { "$pty_pair"; }
  E2E_PIDS+=($DEVICE_PID)
  read -r -t 5 device <&"${DEVICE[0]}"
  printf 'COM1=%s\n' "$device" >"$E2E_WORK/ports.cfg"
  measure "COM1 selected" COM1
fi
