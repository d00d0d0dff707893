#!/usr/bin/env bash
# The real program end to end: first start without "lap.cfg", laps with the mouse and Enter,
# Stop, the automatic lap data file read back, a second instance refused, Quit.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: stopwatch.sh path/to/corvalen" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"

# First start: no lap.cfg. One message, then a default file.
e2e_start_app
box=$(e2e_wait_window Corvalen) || exit 1
xdotool windowfocus "$box" 2>/dev/null || true
xdotool key Return
win=$(e2e_main_window) || exit 1
xdotool mousemove --window "$win" 200 100
expected=$(printf '=Parameters=\r\n1\r\n\r\n0\r\n\r\n0\r\nＭＳ 明朝\r\n10\r\nDrivers.txt\r\nComments.txt\r\n\r\n0\r\n\r\n=Parameters=\r\n' | od -c)
[ "$(od -c <"$E2E_WORK/lap.cfg")" = "$expected" ] || e2e_fail "default lap.cfg differs: $(od -c "$E2E_WORK/lap.cfg")"
e2e_quit "$E2E_APP" "$win"

# A run with automatic saving into the program folder.
e2e_write_cfg 1 "$E2E_WORK/"
e2e_start_app
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
# The mouse waits on the LAP button; Enter comes first, since after a mouse lap Enter waits for
# a key release on the button. One xdotool call holds the gaps: start, 430 ms, 570 ms, 310 ms,
# none a multiple of the 100 ms display tick, whose stamps would keep such a gap whole.
lap_y=$(( $(xdotool getwindowgeometry "$win" | awk '/Geometry/ {split($2, a, "x"); print a[2]}') - 20 ))
xdotool mousemove --window "$win" 250 "$lap_y"
xdotool key --delay 0 Return sleep 0.43 key --delay 0 Return sleep 0.57 click --delay 0 1 sleep 0.31 click --delay 0 1
e2e_menu x e

file=$(e2e_lap_file "$E2E_WORK" 5) || exit 1
grep -q $'\r$' "$file" || e2e_fail "lines do not end with CR LF"
e2e_until 40 "the last line is not the stop lap: $(cat "$file")" eval 'tail -n 1 "$file" | grep -q "\"(Stop) \""'

# Each lap stamped at its own press: a stamp taken at the 100 ms display tick would miss by more.
e2e_check_lap "$file" 1 430 20
e2e_check_lap "$file" 2 570 20
e2e_check_lap "$file" 3 310 20

# A second instance is refused with a message and exit code 1; the first runs on.
before=$(e2e_visible_windows)
"$E2E_WORK/corvalen" >/dev/null 2>&1 &
second=$!
E2E_PIDS+=($second)
e2e_until 100 "the second instance showed no message" eval '[ "$(e2e_visible_windows)" -gt "$before" ]'
xdotool key Return
e2e_wait_exit "$second" 40
[ "$E2E_EXIT" = 1 ] || e2e_fail "the second instance did not end with 1: $E2E_EXIT"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the first instance was disturbed"

e2e_quit "$E2E_APP" "$win"
echo "stopwatch end-to-end: ok"
