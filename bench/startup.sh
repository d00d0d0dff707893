#!/usr/bin/env bash
# Start-up of the real program: from launch to its main window being on screen, over a few runs,
# and their median. The timer waits on the X server's map events: a timer that kept asking the
# server would take the processor from the start it measures.
# Usage: bench/startup.sh [build/corvalen] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/corvalen}
runs=${2:-5}
timer=build/bench/window_shown
[ -x "$timer" ] || { echo "build the benchmarks first: $timer is missing" >&2; exit 2; }
source tests/e2e/lib.sh
e2e_start_x
e2e_prepare "$binary"
e2e_write_cfg 0 "$E2E_WORK/"
# A desktop session's runtime folder (/run/user/N) is a tmpfs: the single-instance lock, which is
# synced as it is taken, costs no disk there.
runtime=$(mktemp -d -p /dev/shm)
status=0
XDG_RUNTIME_DIR=$runtime "$timer" Corvalen "$runs" "$E2E_WORK/corvalen" || status=$?
rm -rf "$runtime"
exit $status
