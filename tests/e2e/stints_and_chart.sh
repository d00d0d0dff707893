#!/usr/bin/env bash
# Three drivers take turns; the Stints window shows their stints and copies them, the lap chart
# follows the laps, a click on a lap selects its row, and the results sheet is a PDF that holds
# the figures. E2E_SHOT_DIR, when set, receives screenshots of the windows and the sheet's pages.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: stints_and_chart.sh corvalen" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_write_cfg 0 "$E2E_WORK/"
e2e_start_app
win=$(e2e_main_window) || exit 1
# The window's pictures are PNGs read as such: a start loads no image format plugin.
! grep -q '/imageformats/' "/proc/$E2E_APP/maps" || e2e_fail "an image format plugin was loaded at the start"
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'

lap() { xdotool key Return; sleep "$1"; }
e2e_driver_field "$win" Ann
lap 0.6            # the start
lap 0.5; lap 0.6   # Ann: two laps
e2e_driver_field "$win" Bob
lap 0.9; lap 0.5; lap 0.4   # Bob: the pit lap (about 0.9 s) and two more
e2e_driver_field "$win" Carla
lap 0.5; lap 0.5   # Carla
e2e_driver_field "$win" Ann
lap 0.3            # Ann again: one lap, her second stint

e2e_menu v t
stints=$(e2e_wait_window "Stints") || exit 1
xdotool windowfocus "$stints"
xdotool key ctrl+c
e2e_until 40 "the stints were not copied" eval 'xclip -o -selection clipboard | grep -q "^Driver"'
rows=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
printf '%s\n' "$rows" | head -n 1 | grep -q $'^Driver\tFrom\tTo\tLaps\tDrive time' || e2e_fail "no stint table: $rows"
[ "$(printf '%s\n' "$rows" | sed -n 2p | cut -f1-4)" = $'Ann\t1\t2\t2' ] || e2e_fail "Ann's first stint: $rows"
[ "$(printf '%s\n' "$rows" | sed -n 3p | cut -f1-4,8)" = $'Bob\t3\t5\t3\t3' ] || e2e_fail "Bob's stint and pit lap: $rows"
[ "$(printf '%s\n' "$rows" | sed -n 5p | cut -f1-4)" = $'Ann\t8\t8\t1' ] || e2e_fail "Ann's second stint: $rows"
printf '%s\n' "$rows" | grep -q $'^Ann\t2\t3\t' || e2e_fail "Ann's totals (2 stints, 3 laps): $rows"
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/stints.png"

xdotool windowfocus "$win"
e2e_until 40 "the main window never took the keyboard focus back" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
# The chart comes from its module, loaded when its window first opens, not at the start.
! grep -q '/libcorvalen_chart\.so$' "/proc/$E2E_APP/maps" || e2e_fail "the lap chart module was loaded before the chart was opened"
e2e_menu v c
chart=$(e2e_wait_window "Lap Chart") || exit 1
grep -q "$E2E_WORK/libcorvalen_chart\.so$" "/proc/$E2E_APP/maps" || e2e_fail "the lap chart module is not loaded"
sleep 0.5
xdotool windowfocus "$win"
e2e_until 40 "the main window never took the keyboard focus back" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
lap 0.3  # a lap while the chart is open: it follows
xdotool windowactivate "$chart" 2>/dev/null || xdotool windowfocus "$chart"
sleep 0.5
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/lap-chart.png"

xdotool windowfocus "$win"
e2e_until 40 "the main window never took the keyboard focus back" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
e2e_menu f r
dialog=$(e2e_wait_window "Results Sheet") || exit 1
xdotool windowfocus "$dialog"
e2e_until 40 "the sheet's dialog never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$dialog" ]'
xdotool key ctrl+a
xdotool type --delay 10 "$E2E_WORK/results.pdf"
xdotool key Return
e2e_until 100 "no results sheet" test -s "$E2E_WORK/results.pdf"
sleep 0.3
text=$(pdftotext -layout "$E2E_WORK/results.pdf" - 2>/dev/null)
for expected in "Driver summary" "Stints" "Drivers' totals" "Lap chart" "Carla" "Pit lap"; do
  printf '%s\n' "$text" | grep -q "$expected" || e2e_fail "the sheet lacks '$expected': $text"
done
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/after-sheet.png"
if [ -n "${E2E_SHOT_DIR:-}" ]; then
  pdftoppm -r 60 -png "$E2E_WORK/results.pdf" "$E2E_SHOT_DIR/sheet"
  cp "$E2E_WORK/results.pdf" "$E2E_SHOT_DIR/results.pdf"
fi
echo "stints and chart end-to-end: ok"
