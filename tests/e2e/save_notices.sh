#!/usr/bin/env bash
# Every automatic save fails (the save folder does not exist). The failures are said in the
# window's notice line, never in a box: device laps, Enter and LAP clicks sent meanwhile are each
# a lap at its own moment, and no window but the main one ever shows.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] && [ -x "${2:-}" ] || { echo "usage: save_notices.sh corvalen pty_pair" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_start_device "$2"
e2e_write_cfg 1 "$E2E_WORK/missing/" COM1
e2e_start_app
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
windows=$(e2e_visible_windows)

w0=$(e2e_send @); sleep 0.5
w1=$(e2e_send @); sleep 0.3
# Enter and the LAP button, 430, 570 and 310 ms apart (no multiple of the display tick), with the
# failures of the saves before them showing. The notice line sits below the LAP button, which it
# has pushed up by its own height.
lap_y=$(( $(xdotool getwindowgeometry "$win" | awk '/Geometry/ {split($2, a, "x"); print a[2]}') - 44 ))
xdotool mousemove --window "$win" 250 "$lap_y"
xdotool key --delay 0 Return sleep 0.43 key --delay 0 Return sleep 0.57 click --delay 0 1 sleep 0.31 click --delay 0 1 sleep 0.3
w2=$(e2e_send @)
[ "$(e2e_visible_windows)" -eq "$windows" ] || e2e_fail "a box opened: $(e2e_visible_windows) windows"
# E2E_SHOT_DIR, when set by whoever runs this by hand, keeps a picture of the notice.
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/save-notice.png" 2>/dev/null

# Read the laps back through the clipboard: every row, TAB-separated display rows. The last
# device lap may reach the list between Ctrl+A and Ctrl+C and move the selection to its row, so
# each try selects and copies again.
six_laps() {  # the start, two device laps, two Enters, two clicks
  xdotool key ctrl+a ctrl+c
  sleep 0.1
  [ "$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | awk -F'\t' 'NF >= 4 && $4 != ""' | wc -l)" -eq 7 ]
}
e2e_until 20 "expected 6 laps and the start in the copied rows" six_laps
copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
printf '%s\n' "$copied" | awk -F'\t' 'NF >= 4 && $4 != "" {print ",,," $4}' >"$E2E_WORK/laps.csv"
e2e_check_lap "$E2E_WORK/laps.csv" 1 $((w1 - w0)) 5
e2e_check_lap "$E2E_WORK/laps.csv" 3 430 20
e2e_check_lap "$E2E_WORK/laps.csv" 4 570 20
e2e_check_lap "$E2E_WORK/laps.csv" 5 310 20
e2e_quit "$E2E_APP" "$win"
echo "save notices end-to-end: ok"
