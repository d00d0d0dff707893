#!/usr/bin/env bash
# A USB serial adapter pulled and plugged in again mid-run: "ports.cfg" names a link that leads
# to the device (as the /dev/serial/by-id names do). Laps go on after the replug with nothing to
# click, the status line says the device is lost meanwhile, and the laps before stay.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] && [ -x "${2:-}" ] || { echo "usage: replug.sh corvalen pty_pair" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_start_device "$2"
link="$E2E_WORK/usb-adapter"
ln -s "$E2E_DEVICE" "$link"
printf 'COM1=%s\n' "$link" >"$E2E_WORK/ports.cfg"
e2e_write_cfg 1 "$E2E_WORK/" COM1
e2e_start_app
win=$(e2e_main_window) || exit 1
windows=$(e2e_visible_windows)

w0=$(e2e_send @); sleep 0.3
w1=$(e2e_send @)
file=$(e2e_lap_file "$E2E_WORK" 2) || exit 1

# Pulled: the device helper ends, and both ends of its pseudo-terminal go. (Bash forgets a
# coprocess's variables as soon as it has ended, so its id is kept first.)
helper=$DEVICE_PID
eval "exec ${DEVICE[1]}>&-"
wait "$helper" 2>/dev/null
rm -f "$link"
sleep 1
[ "$(e2e_visible_windows)" -eq "$windows" ] || e2e_fail "a box opened when the device went: $(e2e_visible_windows) windows"
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/device-lost.png" 2>/dev/null

# Plugged in again: a new device behind the same link.
e2e_start_device "$2"
printf 'COM1=%s\n' "$link" >"$E2E_WORK/ports.cfg"
back=$(e2e_now_ms)
ln -s "$E2E_DEVICE" "$link"
# The first "@" at once: it is read when the device is opened again.
e2e_send @ >/dev/null
file=$(e2e_lap_file "$E2E_WORK" 3) || exit 1
taken=$(e2e_now_ms)
echo "replug: the first lap after the device came back was in the file $((taken - back)) ms later"
[ -n "${E2E_SHOT_DIR:-}" ] && import -window root "$E2E_SHOT_DIR/device-back.png" 2>/dev/null

# Connected again: the next laps keep their own stamps.
sleep 0.2
w3=$(e2e_send @); sleep 0.4
w4=$(e2e_send @)
file=$(e2e_lap_file "$E2E_WORK" 5) || exit 1
e2e_check_lap "$file" 1 $((w1 - w0)) 5
e2e_check_lap "$file" 4 $((w4 - w3)) 5
e2e_quit "$E2E_APP" "$win"
echo "replug end-to-end: ok"
