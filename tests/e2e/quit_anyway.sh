#!/usr/bin/env bash
# "Quit anyway" on a stuck disk lets go at once: with the program folder on a disk that takes
# 8 s per sync, laps waiting for the run database, Quit, then "Quit anyway": a start right after
# it gets its window, not the double-start box, although the old process may still be in a disk
# call. The laps it gave up on come back at that start (from the passings journal). Skipped (77)
# where no slow disk can be mounted (the shared slowfs tool and FUSE).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: quit_anyway.sh path/to/corvalen" >&2; exit 2; }
here=$(cd "$(dirname "$0")/../.." && pwd)
slowfs=$(realpath "$here/../shared/tools/slowfs" 2>/dev/null || true)
skip() { echo "quit anyway end-to-end: skipped, $*"; exit 77; }
[ -x "$slowfs" ] && [ -e /dev/fuse ] || skip "no slowfs tool or no FUSE here"
source "$here/scripts/deps.sh"
corvalen_install_bench_deps >/dev/null 2>&1 || skip "the slow disk's packages cannot be installed"

e2e_prepare "$1"
slow="$E2E_WORK/slow"
mkdir -p "$E2E_WORK/disk" "$slow"
"$slowfs" "$E2E_WORK/disk" "$slow" 8000 2>/dev/null &
E2E_PIDS+=($!)
for i in $(seq 1 50); do mountpoint -q "$slow" && break; sleep 0.1; done
mountpoint -q "$slow" || skip "the slow disk did not mount"
quit_anyway_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  fusermount3 -u -z "$slow" 2>/dev/null
  E2E_PIDS=()
  e2e_cleanup
}
trap quit_anyway_cleanup EXIT
e2e_start_x
# The program folder is the one beside the executable: all of it on the slow disk.
cp "$E2E_WORK"/corvalen "$E2E_WORK"/libcorvalen_*.so "$slow/" 2>/dev/null
e2e_write_cfg 0 "$E2E_WORK/"
cp "$E2E_WORK/lap.cfg" "$slow/lap.cfg"
start_app() {
  "$slow/corvalen" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  E2E_PIDS+=($E2E_APP)
}

start_app
win=$(e2e_main_window) || exit 1
first=$E2E_APP
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
for i in 1 2 3 4; do xdotool key --delay 0 Return; sleep 0.2; done
e2e_menu f x
e2e_until 100 "no quit dialog" e2e_box
box=$(e2e_box)
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/quit-wait.png" 2>/dev/null
# Back has the keyboard focus; "Quit anyway" is the other button.
xdotool windowfocus "$box" 2>/dev/null || true
sleep 0.2
xdotool key shift+Tab space
e2e_until 40 "the quit dialog did not close" eval '! e2e_box >/dev/null'
lingering=no
kill -0 "$first" 2>/dev/null && lingering=yes

# At once: a second start must get its window (the laps left behind are offered back).
start_app
second=$E2E_APP
e2e_main_window >/dev/null || exit 1
sleep 0.5
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/after-quit-anyway.png" 2>/dev/null
kill -0 "$second" 2>/dev/null || e2e_fail "the start after Quit anyway was refused"
echo "quit anyway end-to-end: ok (the old process still ending at the restart: $lingering)"
