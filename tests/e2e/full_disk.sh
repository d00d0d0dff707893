#!/usr/bin/env bash
# A full disk under the run database: the program folder on a small tmpfs that the test fills.
# Laps go on in the table and in the lap data file (on another disk); once there is room again the
# database catches up by itself, which a kill -9 and a resume then show. Skipped (77) where the
# test may not mount a tmpfs.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: full_disk.sh path/to/corvalen" >&2; exit 2; }

e2e_prepare "$1"
disk="$E2E_WORK/disk"
mkdir -p "$disk" "$E2E_WORK/laps"
# Room for the program's own copy (with its debug information, past 32 MB) and 32 MB more, which
# the test then fills.
disk_mb=$(( $(stat -c %s "$1") / 1048576 + 32 ))
if ! mount -t tmpfs -o size=${disk_mb}m tmpfs "$disk" 2>/dev/null; then
  echo "full disk end-to-end: skipped, no tmpfs can be mounted here"
  exit 77
fi
full_disk_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  E2E_PIDS=()
  umount "$disk" 2>/dev/null
  e2e_cleanup
}
trap full_disk_cleanup EXIT
e2e_start_x
cp "$E2E_WORK/corvalen" "$disk/corvalen"
e2e_write_cfg 1 "$E2E_WORK/laps/"
mv "$E2E_WORK/lap.cfg" "$disk/lap.cfg"

start_app() {
  "$disk/corvalen" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  E2E_PIDS+=($E2E_APP)
}
copy_rows() {  # copy_rows FILE ROWS
  printf '' | xclip -selection clipboard
  xdotool key ctrl+a ctrl+c
  e2e_until 60 "the clipboard did not get $2 rows" eval '[ "$(xclip -o -selection clipboard 2>/dev/null | grep -c $'"'"'\r$'"'"')" -eq '"$2"' ]'
  xclip -o -selection clipboard >"$1"
}

start_app
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
xdotool key --delay 0 Return sleep 0.3 key --delay 0 Return
e2e_lap_file "$E2E_WORK/laps" 2 >/dev/null || exit 1
sleep 0.5

# The disk fills up; five more laps.
dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null
for i in 1 2 3 4 5; do xdotool key --delay 0 Return; sleep 0.3; done
e2e_lap_file "$E2E_WORK/laps" 7 >/dev/null || exit 1
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended on a full disk"
copy_rows "$E2E_WORK/before.txt" 8
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/full-disk.png" 2>/dev/null

# Room again: within the store's retry the database has every lap.
rm -f "$disk/filler"
sleep 2.5
kill -9 "$E2E_APP"
e2e_wait_exit "$E2E_APP" 40
start_app
e2e_until 200 "no resume question" e2e_box
xdotool windowfocus "$(e2e_box)" 2>/dev/null || true
sleep 0.2
xdotool key Return
e2e_until 60 "the question did not close" eval '! e2e_box >/dev/null'
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
copy_rows "$E2E_WORK/after.txt" 8
cmp -s "$E2E_WORK/before.txt" "$E2E_WORK/after.txt" ||
  e2e_fail "the database did not catch up: $(cat "$E2E_WORK/before.txt") vs $(cat "$E2E_WORK/after.txt")"
e2e_quit "$E2E_APP" "$win"
echo "full disk end-to-end: ok"
