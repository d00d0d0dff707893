#!/usr/bin/env bash
# Two drivers take laps in turn; the driver summary shows each one's laps and best, and the laps
# exported for a spreadsheet carry both names.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: drivers.sh corvalen" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_write_cfg 0 "$E2E_WORK/"
e2e_start_app
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'

e2e_driver_field "$win" Ann
xdotool key Return; sleep 0.8   # the start
xdotool key Return; sleep 0.9   # Ann, about 0.8 s
xdotool key Return; sleep 0.2   # Ann, about 0.9 s
e2e_driver_field "$win" Bob
xdotool key Return; sleep 0.3   # Bob, the time of the driver change
xdotool key Return; sleep 0.3   # Bob, about 0.3 s

e2e_menu v d
summary=$(e2e_wait_window "Driver Summary") || exit 1
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/driver-summary.png"
xdotool windowfocus "$summary"
xdotool key ctrl+c
e2e_until 40 "the summary was not copied" eval 'xclip -o -selection clipboard | grep -q "^Driver"'
rows=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
printf '%s\n' "$rows" | grep -q $'^Driver\tLaps\tBest\tAverage\tLast\tGap$' || e2e_fail "no summary: $rows"
printf '%s\n' "$rows" | grep -q $'^Ann\t2\t' || e2e_fail "Ann's two laps are not in the summary: $rows"
printf '%s\n' "$rows" | grep -q $'^Bob\t2\t' || e2e_fail "Bob's two laps are not in the summary: $rows"
# Bob's best (about 0.3 s) is the run's best: first, with no gap.
[ "$(printf '%s\n' "$rows" | sed -n 2p | cut -f1,6)" = $'Bob\t00:00:00.000' ] ||
  e2e_fail "Bob's 0.3 s lap should lead: $rows"

xdotool windowfocus "$win"
e2e_menu f e
dialog=$(e2e_wait_window "Export CSV") || exit 1
xdotool windowfocus "$dialog"
e2e_until 40 "the Export CSV dialog never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$dialog" ]'
xdotool key ctrl+a
xdotool type --delay 10 "$E2E_WORK/export.csv"
xdotool key Return
e2e_until 60 "no exported file" test -s "$E2E_WORK/export.csv"
csv=$(tr -d '\r' <"$E2E_WORK/export.csv")
[ "$(printf '%s\n' "$csv" | head -n 1)" = "lap,time of day,split time,lap time,lap seconds,driver,comment" ] ||
  e2e_fail "no header: $csv"
[ "$(printf '%s\n' "$csv" | grep -c ',Ann,')" -eq 3 ] || e2e_fail "Ann's rows (start and two laps): $csv"
[ "$(printf '%s\n' "$csv" | grep -c ',Bob,')" -eq 2 ] || e2e_fail "Bob's rows: $csv"
echo "drivers end-to-end: ok"
