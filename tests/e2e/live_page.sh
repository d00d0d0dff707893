#!/usr/bin/env bash
# The live page in a real headless browser while the real program runs: it shows the laps taken
# in the program, its driver summary matches the program's, the stints and a chart of the latest
# laps in the drivers' colours, its tables fit a phone and a big
# screen with three drivers, a machine's page beyond its few places says there are too many
# viewers, it says so when the server is turned off (the run greyed, its total standing) and shows
# the run again when it comes back, and a page of an old key is told so.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
[ -x "${1:-}" ] || { echo "usage: live_page.sh corvalen" >&2; exit 2; }
source "$here/../../scripts/deps.sh"
corvalen_install_npm >/dev/null || e2e_fail "the browser tests' packages could not be installed"

e2e_start_x
e2e_prepare "$1"
e2e_write_cfg 0 "$E2E_WORK/"
# Loopback only, on a port of its own; the key as a racer's bookmark would keep it.
key=e2eKey0123456789abcdef
e2e_live_on "$key"
# A maximum stint, as a team sets its race's rule: the page shows it beside the stint's clock.
printf '[Stints]\nMaxStintMinutes=45\n' >>"$E2E_WORK/corvalen.ini"
port=$E2E_LIVE_PORT
e2e_start_app
win=$(e2e_main_window) || exit 1
e2e_until 40 "the main window never took the keyboard focus" eval '[ "$(xdotool getwindowfocus)" = "$win" ]'

coproc PAGE { cd "$here/../live" && exec node page.mjs 2>&1; }
E2E_PIDS+=($PAGE_PID)
ask() {  # ask COMMAND...: what the page shows; fails the test unless it answers ok
  local answer
  echo "$*" >&"${PAGE[1]}"
  read -r -t 60 answer <&"${PAGE[0]}" || e2e_fail "the page did not answer '$*'"
  [[ $answer == ok* ]] || e2e_fail "page: $* -> $answer"
  echo "$answer"
}
lap() { xdotool windowfocus "$win"; xdotool key Return; }

ask open "http://127.0.0.1:$port/live/$key" >/dev/null
ask state ready >/dev/null
echo "phone first paint: $(ask paint)"

e2e_driver_field "$win" Ann
lap                       # the start
ask state running >/dev/null
ask laps 1 >/dev/null
ask running >/dev/null
sleep 0.7; lap            # Ann's first lap
echo "lap to page: $(ask laps 2)"
sleep 0.4; lap
ask laps 3 >/dev/null
e2e_driver_field "$win" Bob
sleep 0.3; lap
sleep 0.5; lap
ask laps 5 >/dev/null
# A name with no break in it, longer than a phone's column.
e2e_driver_field "$win" Wolfeschlegelsteinhausenbergerdorff
sleep 0.3; lap
ask laps 6 >/dev/null
ask fits 390 844 >/dev/null
ask fits 1920 1080 >/dev/null
# The stints as the pit wall follows them: the current one with its clock, the stint table
# newest first, and the chart of the latest laps with each driver's colour.
stint=$(ask stint Wolfeschlegelsteinhausenbergerdorff)
[[ $stint == *"1 lap"*"maximum 45:00" ]] || e2e_fail "the page's current stint: $stint"
stints=$(ask stints 3)
[ "$stints" = "ok Wolfeschlegelsteinhausenbergerdorff|Bob|Ann" ] || e2e_fail "the page's stints: $stints"
colours=$(ask chart 5)
[ "$colours" = "ok #0072b2 #0072b2 #d55e00 #d55e00 #009e73" ] || e2e_fail "the chart's points: $colours"
# One machine has a few viewers' places: its next page is told why it gets nothing.
crowded=$(ask crowd 4)
[[ $crowded == *"too many viewers"* ]] || e2e_fail "the fifth page of one machine says: ${crowded#ok }"

# The program's own summary, copied from its window.
xdotool windowfocus "$win"
e2e_menu v d
summary=$(e2e_wait_window "Driver Summary") || exit 1
xdotool windowfocus "$summary"
xdotool key ctrl+c
e2e_until 40 "the summary was not copied" eval 'xclip -o -selection clipboard | grep -q "^Driver"'
ask summary "$(xclip -o -selection clipboard | base64 -w0)" >/dev/null

if [ -n "${E2E_SHOT_DIR:-}" ]; then
  ask shot "$E2E_SHOT_DIR/live-phone-light.png" 390 844 light >/dev/null
  ask shot "$E2E_SHOT_DIR/live-phone-dark.png" 390 844 dark >/dev/null
  ask shot "$E2E_SHOT_DIR/live-big-screen.png" 1920 1080 dark >/dev/null
fi

# Off: the page says so at once. On again: it finds the server by itself and shows the run.
xdotool windowfocus "$win"
e2e_menu v l
ask lost >/dev/null
ask stale >/dev/null
[ -n "${E2E_SHOT_DIR:-}" ] && ask snap "$E2E_SHOT_DIR/live-big-screen-lost.png" >/dev/null
xdotool windowfocus "$win"
e2e_menu v l
e2e_wait_window "Live Timing" >/dev/null || exit 1
ask live >/dev/null
[ -n "${E2E_SHOT_DIR:-}" ] && sleep 0.5 && import -window root "$E2E_SHOT_DIR/live-window.png"
ask laps 6 >/dev/null
# A lap taken after the reconnection arrives as well.
lap
ask laps 7 >/dev/null

xdotool windowfocus "$win"
e2e_quit "$E2E_APP" "$win"
grep -q '^On=true' "$E2E_WORK/corvalen.ini" || e2e_fail "the server was on at exit: $(cat "$E2E_WORK/corvalen.ini")"
# The racer made a new key: the page still open with the old one is told to scan the new code
# rather than trying again for ever.
sed -i 's/^Key=.*/Key=e2eNewKey456789abcdefg/' "$E2E_WORK/corvalen.ini"
e2e_start_app
win=$(e2e_main_window) || exit 1
ask banner "$(printf 'This address is no longer valid: scan the new code' | base64 -w0)" >/dev/null
[ -n "${E2E_SHOT_DIR:-}" ] && ask snap "$E2E_SHOT_DIR/live-big-screen-old-key.png" >/dev/null
echo quit >&"${PAGE[1]}"
xdotool windowfocus "$win"
e2e_quit "$E2E_APP" "$win"
echo "live page end-to-end: ok"
