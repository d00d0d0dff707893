#!/usr/bin/env bash
# The timing device as an ordinary user sees it (root would be let through an exclusive tty):
# the program and the pseudo-terminal run as nobody. The port opens again after a quit and a new
# start, and after it is switched off and on again in the properties dialog, and "@" laps arrive.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] && [ -x "${2:-}" ] || { echo "usage: unprivileged.sh corvalen pty_pair" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "unprivileged end-to-end: needs root to become nobody; skipped"; exit 0; }
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)

e2e_start_x
e2e_prepare "$1"
cp "$2" "$E2E_WORK/pty_pair"
chown -R 65534:65534 "$E2E_WORK"
e2e_start_device "${as_nobody[@]}" "$E2E_WORK/pty_pair"
e2e_write_cfg 1 "$E2E_WORK/" COM1
chown 65534:65534 "$E2E_WORK/ports.cfg" "$E2E_WORK/lap.cfg"

start_as_nobody() {
  "${as_nobody[@]}" env XDG_RUNTIME_DIR="$E2E_WORK/run" QT_QPA_PLATFORM=xcb \
    "$E2E_WORK/corvalen" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  E2E_PIDS+=($E2E_APP)
  win=$(e2e_main_window) || exit 1
  [ -z "$(xdotool search --onlyvisible --name '^ERROR$' 2>/dev/null)" ] ||
    e2e_fail "the port did not open: $1"
}
send() { e2e_send "$1" >/dev/null; }
laps_in_newest_file() {
  local file
  file=$(ls -t "$E2E_WORK"/[0-9]*_[0-9]*.txt 2>/dev/null | head -n 1)
  [ -n "$file" ] && wc -l <"$file" || echo 0
}
laps_arrive() {  # laps_arrive COUNT WHAT
  local want=$1
  e2e_until 60 "$2: $(laps_in_newest_file) laps" eval '[ "$(laps_in_newest_file)" -eq "$want" ]'
}
quit() { e2e_quit "$E2E_APP" "$win"; }
# Clicks at a point of the properties dialog, relative to its own corner.
dialog_click() {
  local dialog
  dialog=$(e2e_wait_window Propaty) || exit 1
  xdotool mousemove --window "$dialog" "$1" "$2" click 1
}
properties_port() {  # the x of the "Com Port" button to choose: 33 Disable, 109 COM1
  xdotool windowfocus "$win"
  e2e_menu e p
  dialog_click 189 21   # the "Com" tab
  dialog_click "$1" 72
  dialog_click 309 324  # OK
  e2e_until 60 "the dialog stayed open" eval '[ -z "$(xdotool search --onlyvisible --name "^Propaty\$")" ]'
}

start_as_nobody "first start"
send @; sleep 0.3; send @
laps_arrive 2 "first start: the laps did not arrive"
quit

sleep 1.1  # a new run gets a file of its own
start_as_nobody "start after a quit"
send @; sleep 0.3; send @
laps_arrive 2 "second start: the laps did not arrive"

properties_port 33   # Disable
properties_port 109  # COM1 again
[ -z "$(xdotool search --onlyvisible --name '^ERROR$' 2>/dev/null)" ] ||
  e2e_fail "the port did not open again from the dialog"
send @
laps_arrive 3 "after off and on again the lap did not arrive"
quit
echo "unprivileged end-to-end: ok"
