#!/usr/bin/env bash
# Every automatic save fails (the save folder does not exist), so each lap opens a
# "Can not open SAVE file." box over the one before. Device laps sent meanwhile are still taken,
# each at the moment of its byte: the display tick runs at every depth of boxes.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] && [ -x "${2:-}" ] || { echo "usage: stacked_boxes.sh corvalen pty_pair" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_start_device "$2"
e2e_write_cfg 1 "$E2E_WORK/missing/" COM1
e2e_start_app
win=$(e2e_main_window) || exit 1
sleep 0.5

w0=$(e2e_send @); sleep 1.0
w1=$(e2e_send @); sleep 0.6
w2=$(e2e_send @); sleep 0.6
w3=$(e2e_send @); sleep 0.6
w4=$(e2e_send @); sleep 0.8

boxes() { xdotool search --onlyvisible --name '^Corvalen$' 2>/dev/null | grep -v "^$win\$"; }
open=$(boxes | wc -l)
[ "$open" -ge 4 ] || e2e_fail "expected the failure boxes stacked, saw $open"
# E2E_SHOT_DIR, when set by whoever runs this by hand, keeps a picture of the stack.
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/stacked-boxes.png" 2>/dev/null

# Close them all, newest first.
for i in $(seq 1 20); do
  box=$(boxes | tail -n 1)
  [ -z "$box" ] && break
  xdotool windowfocus "$box" 2>/dev/null
  xdotool key Return
  sleep 0.2
done
[ -z "$(boxes)" ] || e2e_fail "boxes stayed open"

# Read the laps back through the clipboard: every row, TAB-separated display rows.
xdotool windowfocus "$win"
xdotool key ctrl+a ctrl+c
sleep 0.3
copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
laps=$(printf '%s\n' "$copied" | awk -F'\t' 'NF >= 4 && $4 != "" {print $4}')
[ "$(printf '%s\n' "$laps" | wc -l)" -eq 5 ] || e2e_fail "expected 5 laps, the clipboard held: $copied"
printf '%s\n' "$laps" | sed 's/^/,,,/' >"$E2E_WORK/laps.csv"
e2e_check_lap "$E2E_WORK/laps.csv" 1 $((w1 - w0)) 5
e2e_check_lap "$E2E_WORK/laps.csv" 2 $((w2 - w1)) 5
e2e_check_lap "$E2E_WORK/laps.csv" 3 $((w3 - w2)) 5
e2e_check_lap "$E2E_WORK/laps.csv" 4 $((w4 - w3)) 5
echo "stacked boxes end-to-end: ok ($open boxes open at once)"
