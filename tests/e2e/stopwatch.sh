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
e2e_wait_window Corvalen >/dev/null || exit 1
sleep 0.5
xdotool key Return
win=$(e2e_main_window) || exit 1
xdotool mousemove --window "$win" 200 100
expected=$(printf '=Parameters=\r\n1\r\n\r\n0\r\n\r\n0\r\nＭＳ 明朝\r\n10\r\nDrivers.txt\r\nComments.txt\r\n\r\n0\r\n\r\n=Parameters=\r\n' | od -c)
[ "$(od -c <"$E2E_WORK/lap.cfg")" = "$expected" ] || e2e_fail "default lap.cfg differs: $(od -c "$E2E_WORK/lap.cfg")"
xdotool key alt+f
sleep 0.3
xdotool key x
e2e_wait_exit "$E2E_APP" 40
[ "$E2E_EXIT" = 0 ] || e2e_fail "Quit did not end the program with 0: $E2E_EXIT"

# A run with automatic saving into the program folder.
e2e_write_cfg 1 "$E2E_WORK/"
e2e_start_app
win=$(e2e_main_window) || exit 1
sleep 0.5
xdotool mousemove --window "$win" 200 100
# Enter first: after a mouse lap, Enter waits for a key release on the LAP button.
t0=$(e2e_now_ms); xdotool key Return
sleep 0.4
t1=$(e2e_now_ms); xdotool key Return
sleep 0.6
# The LAP button's place is found before the clock is read, so only the click itself is timed.
lap_y=$(( $(xdotool getwindowgeometry "$win" | awk '/Geometry/ {split($2, a, "x"); print a[2]}') - 20 ))
t2=$(e2e_now_ms); xdotool mousemove --window "$win" 250 "$lap_y" click 1
sleep 0.3
t3=$(e2e_now_ms); xdotool click 1
sleep 0.2
xdotool key alt+x
sleep 0.3
xdotool key e
sleep 0.5

file=$(ls "$E2E_WORK"/[0-9]*_[0-9]*.txt 2>/dev/null | head -n 1)
[ -n "$file" ] || e2e_fail "no lap data file in $E2E_WORK: $(ls "$E2E_WORK")"
lines=$(wc -l <"$file")
[ "$lines" -eq 5 ] || e2e_fail "expected 5 lines (start, 3 laps, stop lap), got $lines: $(cat "$file")"
grep -q $'\r$' "$file" || e2e_fail "lines do not end with CR LF"
tail -n 1 "$file" | grep -q '"(Stop) "' || e2e_fail "the last line is not the stop lap"

# Lap times against the moments of the clicks and keys, within 150 ms.
e2e_check_lap "$file" 1 $((t1 - t0)) 150
e2e_check_lap "$file" 2 $((t2 - t1)) 150
e2e_check_lap "$file" 3 $((t3 - t2)) 150

# A second instance is refused with a message and exit code 1; the first runs on.
"$E2E_WORK/corvalen" >/dev/null 2>&1 &
second=$!
E2E_PIDS+=($second)
sleep 1
xdotool key Return
e2e_wait_exit "$second" 40
[ "$E2E_EXIT" = 1 ] || e2e_fail "the second instance did not end with 1: $E2E_EXIT"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the first instance was disturbed"

xdotool windowfocus "$win"
sleep 0.2
xdotool key alt+f
sleep 0.3
xdotool key x
e2e_wait_exit "$E2E_APP" 20
[ "$E2E_EXIT" = 0 ] || e2e_fail "Quit did not end the program promptly with 0: $E2E_EXIT"
echo "stopwatch end-to-end: ok"
