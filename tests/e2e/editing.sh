#!/usr/bin/env bash
# Laps from the keyboard with automatic saving: the lap data file is read back after every lap.
# Then Ctrl+A, Ctrl+C and the clipboard read back; a driver typed into the Data Edit group for a
# finished row, with Ctrl+A in the field, and the copy read back again.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: editing.sh path/to/corvalen" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_write_cfg 1 "$E2E_WORK/"
e2e_start_app
win=$(e2e_main_window) || exit 1
xdotool mousemove --window "$win" 200 100
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'

for k in 0 1 2 3; do
  xdotool key Return
  file=$(e2e_lap_file "$E2E_WORK" $((k + 1))) || exit 1
  sed -n "$((k + 1))p" "$file" | grep -q "^ $k," || e2e_fail "line $((k + 1)) is not row $k"
done

# Ctrl+A selects every row, Ctrl+C copies their display rows.
xdotool key ctrl+a ctrl+c
four_rows() { [ "$(xclip -o -selection clipboard 2>/dev/null | grep -c $'^  [0-3]\t')" -eq 4 ]; }
e2e_until 40 "clipboard rows: $(xclip -o -selection clipboard 2>/dev/null | od -c)" four_rows
clip=$(xclip -o -selection clipboard 2>/dev/null | od -c)
copied=$(xclip -o -selection clipboard 2>/dev/null)
printf '%s' "$copied" | head -n 1 | grep -q $'^  0\t.*\t00:00:00.000\t00:00:00.000\t\t\r$' || e2e_fail "first copied row: $clip"

# A driver typed for a finished row while the watch runs: Ctrl+A in the Driver field selects the
# field's text (not every row), the name lands on the row the fields show, and the copy of every
# row holds the list's texts, the new driver included.
e2e_click_from_bottom "$win" 200 262  # row 0 of the list
sleep 0.2
xdotool key Down
sleep 0.2
e2e_click_from_bottom "$win" 300 90  # the Driver field, which shows row 1
sleep 0.2
xdotool type --delay 30 "old"
xdotool key ctrl+a
xdotool type --delay 30 "Zed"
sleep 0.2
xdotool key Escape
sleep 0.2
xdotool key ctrl+a ctrl+c
zed_copied() { xclip -o -selection clipboard 2>/dev/null | grep -q $'^  1\t.*\tZed\t\r$'; }
e2e_until 40 "row 1's new driver is not in the copy: $(xclip -o -selection clipboard 2>/dev/null | od -c)" zed_copied
copied=$(xclip -o -selection clipboard 2>/dev/null)
clip=$(printf '%s' "$copied" | od -c)
printf '%s\n' "$copied" | grep -q $'^  4\tRunning\t\t\t\t\r$' || e2e_fail "the current lap took a name: $clip"
[ "$(printf '%s\n' "$copied" | grep -c 'Zed')" -eq 1 ] || e2e_fail "Zed on more than one row: $clip"

e2e_quit "$E2E_APP" "$win"
echo "editing end-to-end: ok"
