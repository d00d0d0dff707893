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
status=0
XDG_RUNTIME_DIR=$runtime "${session[@]}" "$timer" Corvalen "$runs" "$E2E_WORK/corvalen" || status=$?
rm -rf "$runtime"
exit $status
