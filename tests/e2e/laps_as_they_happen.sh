#!/usr/bin/env bash
# Every lap as it happened, in the real program:
# - the window's thread cannot run for 3 s (a real-time task holds its processor) while the device
#   sends "@" every 250 ms: each row's Time is the second in which its byte was sent;
# - device laps and Enter presses 20 to 80 ms apart, either first: every lap time is positive and
#   the rows are in the order of their stamps;
# - Enter held for 1.5 s, the X server repeating the key: one lap.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] && [ -x "${2:-}" ] || { echo "usage: laps_as_they_happen.sh corvalen pty_pair" >&2; exit 2; }
# The Time column in the 24-hour form whatever this machine's locale.
export LC_ALL=C.UTF-8 LANG=C.UTF-8

e2e_start_x
e2e_prepare "$1"
e2e_start_device "$2"
e2e_write_cfg 1 "$E2E_WORK/" COM1
e2e_start_app
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'

# Seconds of the day of a Time text (H:mm:ss or HH:mm:ss).
seconds_of() { awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }' <<<"$1"; }
# Seconds of the day, local time, of a wall-clock time in ms.
local_seconds() { seconds_of "$(date -d "@$(($1 / 1000))" +%H:%M:%S)"; }
field() { sed -n "$(($2 + 1))p" "$1" | cut -d, -f"$3"; }
ms_of() {
  local t=$1
  echo $((10#${t:0:2} * 3600000 + 10#${t:3:2} * 60000 + 10#${t:6:2} * 1000 + 10#${t:9:3}))
}

# --- The window held: a real-time busy loop on the main thread's processor, ending by its own
# clock. Only the main thread (whose id is the process's) is pinned there; the device thread
# runs on the other processor.
sends=("$(e2e_send @)")  # the start
e2e_lap_file "$E2E_WORK" 1 >/dev/null || exit 1
cpu=$(($(nproc) - 1))
taskset -p -c "$cpu" "$E2E_APP" >/dev/null || e2e_fail "cannot pin the main thread"
chrt -f 50 taskset -c "$cpu" /usr/bin/python3 -c '
import time
deadline = time.monotonic() + 3.0
while time.monotonic() < deadline:
    pass
' &
hold=$!
E2E_PIDS+=($hold)
sleep 0.05
for k in $(seq 1 10); do
  sends+=("$(e2e_send @)")
  sleep 0.25
done
during=$(wc -l <"$(ls "$E2E_WORK"/[0-9]*_[0-9]*.txt | head -n 1)")
wait "$hold"
taskset -p -c "0-$cpu" "$E2E_APP" >/dev/null
file=$(e2e_lap_file "$E2E_WORK" 11) || exit 1
echo "rows written while the window was held: $during of 11"
# How late each byte was stamped, against the start's, from the splits: the device thread's own
# delay on a loaded machine, which the Time column rightly carries (it is the stamp's).
split0=$(ms_of "$(field "$file" 0 3)")
lags=(0)
for k in $(seq 1 10); do
  lags+=($(($(ms_of "$(field "$file" "$k" 3)") - split0 - (sends[k] - sends[0]))))
done
echo "stamp minus send, ms, against the start's: ${lags[*]}"
# The Time is the second of the byte's send, allowing for a send within 10 ms of a second's
# edge; or, when the device thread stamped the byte late, the second of its stamp.
in_second_of() {  # in_second_of SECONDS MS
  local want ms
  want=$(local_seconds "$2")
  ms=$(($2 % 1000))
  [ "$1" -eq "$want" ] || { [ "$ms" -lt 10 ] && [ "$1" -eq $((want - 1)) ]; } ||
    { [ "$ms" -gt 990 ] && [ "$1" -eq $((want + 1)) ]; }
}
for k in $(seq 0 10); do
  time=$(field "$file" "$k" 2)
  got=$(seconds_of "$time")
  sent=${sends[k]}
  in_second_of "$got" "$sent" || in_second_of "$got" $((sent + lags[k])) ||
    e2e_fail "row $k reads $time, its byte was sent at $(date -d "@$((sent / 1000))" +%H:%M:%S).$((sent % 1000)) and stamped ${lags[k]} ms later: $(cat "$file")"
done

# --- Device laps and presses a few tens of ms apart, either first.
rows=11
for gap in 20 35 50 65 80; do
  e2e_send @ >/dev/null
  sleep "0.0$gap"
  xdotool key --delay 0 Return
  sleep 0.3
  xdotool key --delay 0 Return
  sleep "0.0$gap"
  e2e_send @ >/dev/null
  sleep 0.3
  rows=$((rows + 4))
done
file=$(e2e_lap_file "$E2E_WORK" "$rows") || exit 1
previous=$(ms_of "$(field "$file" 10 3)")
for k in $(seq 11 $((rows - 1))); do
  lap=$(field "$file" "$k" 4)
  split=$(ms_of "$(field "$file" "$k" 3)")
  [ "$lap" != "--:--:--.---" ] && [ "$(ms_of "$lap")" -gt 0 ] ||
    e2e_fail "row $k's lap time is $lap: $(cat "$file")"
  [ "$split" -gt "$previous" ] || e2e_fail "row $k is out of stamp order: $(cat "$file")"
  previous=$split
done

# --- Enter held for a second and a half, repeated by the X server as a held key is.
xset r on
xset q | grep -q 'auto repeat:  on' || e2e_fail "the X server does not repeat keys"
xdotool keydown Return
sleep 1.5
xdotool keyup Return
sleep 1
lines=$(wc -l <"$file")
[ "$lines" -eq $((rows + 1)) ] || e2e_fail "the held Enter took $((lines - rows)) laps: $(cat "$file")"

e2e_quit "$E2E_APP" "$win"
echo "laps as they happen end-to-end: ok"
