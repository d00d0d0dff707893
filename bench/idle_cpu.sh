#!/usr/bin/env bash
# CPU used by the running program while idle (nothing arriving, nothing clicked), as a share of
# one core, and how often its threads woke, over a number of seconds: with no device input, with
# a timing device selected (COM1 on a pseudo-terminal, whose bytes alone wake the device thread),
# and with a port switch selected (SW1 on a pseudo-terminal: it has no modem lines and cannot say
# when they change, so it is sampled every millisecond, as a port whose driver cannot is). A switch
# whose driver says when its lines change is measured by `serial_latency 0 idle` on fake lines.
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
# Every wake of every thread of the program is a context switch of that thread.
switches() {
  cat /proc/"$E2E_APP"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }'
}
hz=$(getconf CLK_TCK)

measure() {  # measure LABEL PORT
  e2e_write_cfg 0 "$E2E_WORK/" "$2"
  e2e_start_app
  e2e_main_window >/dev/null
  sleep 2
  local before after wakes_before wakes_after
  before=$(ticks)
  wakes_before=$(switches)
  sleep "$seconds"
  after=$(ticks)
  wakes_after=$(switches)
  echo "idle over ${seconds}s, $1: $(awk -v a="$after" -v b="$before" -v hz="$hz" \
    -v s="$seconds" 'BEGIN { printf "%.2f", (a - b) / hz / s * 100 }')% of one core," \
    "$(( (wakes_after - wakes_before) / seconds )) wake-ups a second"
  kill "$E2E_APP"
  wait "$E2E_APP" 2>/dev/null || true
}

measure "no device" ""
if [ -x "$pty_pair" ]; then
  coproc DEVICE { "$pty_pair"; }
  E2E_PIDS+=($DEVICE_PID)
  read -r -t 5 device <&"${DEVICE[0]}"
  printf 'COM1=%s\nSW1=%s\n' "$device" "$device" >"$E2E_WORK/ports.cfg"
  measure "COM1 selected" COM1
  measure "SW1 selected" SW1
fi
