#!/usr/bin/env bash
# A race survives kill -9: the real program killed mid-run, started again, Yes to the question;
# the table is as recorded (every byte the clipboard copies) and the clock runs on from the first
# start by the wall clock, which the next lap's split shows.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: resume.sh path/to/corvalen" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_write_cfg 1 "$E2E_WORK/"

copy_rows() {  # copy_rows FILE ROWS: Ctrl+A Ctrl+C until the clipboard holds that many rows
  printf '' | xclip -selection clipboard
  xdotool key ctrl+a ctrl+c
  e2e_until 60 "the clipboard did not get $2 rows" eval '[ "$(xclip -o -selection clipboard 2>/dev/null | grep -c $'"'"'\r$'"'"')" -eq '"$2"' ]'
  xclip -o -selection clipboard >"$1"
}

e2e_start_app
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
started=$(e2e_now_ms)
xdotool key --delay 0 Return sleep 0.5 key --delay 0 Return sleep 0.7 key --delay 0 Return
file=$(e2e_lap_file "$E2E_WORK" 3) || exit 1
copy_rows "$E2E_WORK/before.txt" 4
kill -9 "$E2E_APP"
e2e_wait_exit "$E2E_APP" 40

e2e_start_app
e2e_until 200 "no resume question" e2e_box
box=$(e2e_box)
xdotool windowfocus "$box" 2>/dev/null || true
sleep 0.2
import -window root "$E2E_WORK/question.png" 2>/dev/null || true
xdotool key Return  # Yes is the default
e2e_until 60 "the question did not close" eval '! e2e_box >/dev/null'
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'
copy_rows "$E2E_WORK/after.txt" 4
# The lap data file is written only after the database: the kill left nothing in it to set aside.
ls "$E2E_WORK"/*.set-aside-* >/dev/null 2>&1 && e2e_fail "a lap data file was set aside: $(ls "$E2E_WORK")"
cmp -s "$E2E_WORK/before.txt" "$E2E_WORK/after.txt" ||
  e2e_fail "the resumed table differs: $(od -c "$E2E_WORK/before.txt") vs $(od -c "$E2E_WORK/after.txt")"

# The next lap's split is the time since the first start, kill and restart included.
lapped=$(e2e_now_ms)
xdotool key --delay 0 Return
file=$(e2e_lap_file "$E2E_WORK" 4) || exit 1
text=$(sed -n 4p "$file" | cut -d, -f3)
ms=$((10#${text:0:2} * 3600000 + 10#${text:3:2} * 60000 + 10#${text:6:2} * 1000 + 10#${text:9:3}))
want=$((lapped - started))
diff=$((ms - want))
[ "${diff#-}" -le 100 ] || e2e_fail "the split after resuming is $text, expected $want ms: $(cat "$file")"

e2e_quit "$E2E_APP" "$win"
# Ended by Quit: not offered again.
e2e_start_app
win=$(e2e_main_window) || exit 1
sleep 1
e2e_box >/dev/null && e2e_fail "a run the program ended was offered again"
e2e_quit "$E2E_APP" "$win"
echo "resume end-to-end: ok"
