#!/usr/bin/env bash
# Both disks full (the program folder and the save folder, each a small tmpfs the test fills):
# two laps before, three after, then Quit and "Quit anyway", which says those three are only in
# the passings journal and come back at the next start. With room again, the next start offers
# the run with all four laps, and the table has them. Skipped (77) where the test may not mount a
# tmpfs.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: full_disks_quit.sh path/to/corvalen" >&2; exit 2; }

e2e_prepare "$1"
disk="$E2E_WORK/disk"
laps="$E2E_WORK/laps"
mkdir -p "$disk" "$laps"
if ! mount -t tmpfs -o size=160m tmpfs "$disk" 2>/dev/null; then
  echo "full disks quit end-to-end: skipped, no tmpfs can be mounted here"
  exit 77
fi
if ! mount -t tmpfs -o size=8m tmpfs "$laps" 2>/dev/null; then
  umount "$disk"
  echo "full disks quit end-to-end: skipped, no tmpfs can be mounted here"
  exit 77
fi
full_disks_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  E2E_PIDS=()
  umount "$disk" "$laps" 2>/dev/null
  e2e_cleanup
}
trap full_disks_cleanup EXIT
e2e_start_x
cp "$E2E_WORK"/corvalen "$E2E_WORK"/libcorvalen_*.so "$disk/" 2>/dev/null
e2e_write_cfg 1 "$laps/"
mv "$E2E_WORK/lap.cfg" "$disk/lap.cfg"
start_app() {
  "$disk/corvalen" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  E2E_PIDS+=($E2E_APP)
}

start_app
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
xdotool key --delay 0 Return sleep 0.3 key --delay 0 Return
e2e_lap_file "$laps" 2 >/dev/null || exit 1
sleep 1
dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null
dd if=/dev/zero of="$laps/filler" bs=64k 2>/dev/null
for i in 1 2 3; do xdotool key --delay 0 Return; sleep 0.3; done
sleep 1
xdotool windowfocus "$win" 2>/dev/null || true
e2e_menu f x
e2e_until 100 "no quit dialog: the database was said to have laps it cannot" e2e_box
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/full-disks-quit.png" 2>/dev/null
# Back has the keyboard focus; "Quit anyway" is the other button.
xdotool windowfocus "$(e2e_box)" 2>/dev/null || true
sleep 0.2
xdotool key shift+Tab space
e2e_wait_exit "$E2E_APP" 100
[ "$E2E_EXIT" = 0 ] || e2e_fail "Quit anyway did not end the program with 0: $E2E_EXIT"

rm -f "$disk/filler" "$laps/filler"
start_app
e2e_until 200 "no resume question" e2e_box
xdotool windowfocus "$(e2e_box)" 2>/dev/null || true
sleep 0.2
xdotool key Return
e2e_until 60 "the question did not close" eval '! e2e_box >/dev/null'
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
printf '' | xclip -selection clipboard
xdotool key ctrl+a ctrl+c
# The start, four laps and the lap now running.
e2e_until 60 "the laps the quit left in the journal did not come back: $(xclip -o -selection clipboard 2>/dev/null)" \
  eval '[ "$(xclip -o -selection clipboard 2>/dev/null | grep -c $'"'"'\r$'"'"')" -eq 6 ]'
echo "full disks quit end-to-end: ok"
