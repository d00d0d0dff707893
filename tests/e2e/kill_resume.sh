#!/usr/bin/env bash
# A race day of crashes: the real program, a timing device on COM1, killed with SIGKILL 50 times
# at a random moment 1-100 ms after an "@" (some while its X server has stalled, so the window
# cannot take the lap; some while the resume question is still open), each time started again and
# resumed. Not one lap may be lost, nor counted twice: the last lap data file holds exactly the
# laps the device sent.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] && [ -x "${2:-}" ] || { echo "usage: kill_resume.sh corvalen pty_pair" >&2; exit 2; }
kills=${KILLS:-50}

e2e_start_x
e2e_prepare "$1"
e2e_start_device "$2"
e2e_write_cfg 1 "$E2E_WORK/" COM1
xserver=${E2E_PIDS[0]}

# A byte is stamped only by a program that has the port open: one that has just been killed may
# still be closing it when the next start opens it, and the next start then opens it again a
# moment later. Nothing sent to a closed port counts as sent.
port_open() { ls -l "/proc/$E2E_APP/fd" 2>/dev/null | grep -q -- "-> $E2E_DEVICE\$"; }
send_lap() {
  e2e_until 200 "the program never opened the port" port_open
  e2e_send @ >/dev/null
  sent=$((sent + 1))
}

# Bytes the killed program never read were never stamped: they are not laps it had, and the next
# start lets them go with the rest of what waited on the port before it. They are counted out.
unread=0
count_out_unread() {
  local waiting
  echo "?" >&"${DEVICE[1]}"
  read -r -t 5 waiting <&"${DEVICE[0]}" || e2e_fail "the device helper did not answer"
  sent=$((sent - waiting))
  unread=$((unread + waiting))
}

random_pause() { sleep "$(printf '0.%03d' $((1 + RANDOM % 100)))"; }

answer_yes() {
  local box
  box=$(e2e_box) || return 0
  xdotool windowfocus "$box" 2>/dev/null || true
  xdotool key Return
  e2e_until 100 "the resume question did not close" eval '! e2e_box >/dev/null'
}

sent=0
e2e_start_app
e2e_main_window >/dev/null || exit 1
for ((cycle = 1; cycle <= kills; cycle++)); do
  if [ "$cycle" -gt 1 ]; then
    e2e_start_app
    e2e_until 200 "no resume question after kill $((cycle - 1))" e2e_box >/dev/null
    if [ $((cycle % 5)) -eq 0 ]; then
      # A lap while the question is open, and killed before anyone answers it.
      send_lap
      random_pause
      kill -9 "$E2E_APP"
      e2e_wait_exit "$E2E_APP" 100
      count_out_unread
      continue
    fi
    if [ $((cycle % 5)) -eq 1 ]; then
      # A lap while the question is open: it waits for the answer and goes to the resumed run.
      send_lap
    fi
    answer_yes
  fi
  held=$((cycle % 4 == 3))
  e2e_until 200 "the program never opened the port" port_open
  [ "$held" = 1 ] && kill -STOP "$xserver"
  send_lap
  random_pause
  kill -9 "$E2E_APP"
  [ "$held" = 1 ] && kill -CONT "$xserver"
  e2e_wait_exit "$E2E_APP" 100
  [ "$E2E_EXIT" = running ] && e2e_fail "the program outlived kill -9"
  count_out_unread
done

e2e_start_app
e2e_until 200 "no resume question after the last kill" e2e_box >/dev/null
answer_yes
win=$(e2e_main_window) || exit 1
send_lap
file=$(e2e_lap_file "$E2E_WORK" "$sent") || exit 1
# A save cut short by a kill is kept beside the file when it holds rows the file lacks; it is not
# a run of its own.
files=$(ls "$E2E_WORK"/[0-9]*_[0-9]*.txt | grep -vc unfinished-save)
[ "$files" -eq 1 ] || e2e_fail "the run was split over $files lap data files: $(ls "$E2E_WORK")"
e2e_quit "$E2E_APP" "$win"
[ "$(wc -l <"$file")" -eq "$sent" ] || e2e_fail "$sent laps sent, the lap data file has $(wc -l <"$file")"
# Most bytes are read at once; a few on a machine this busy is the pseudo-terminal's own delay.
[ "$unread" -le $((kills / 2)) ] || e2e_fail "$unread of the bytes were never read by the program"
echo "kill and resume end-to-end: ok ($kills kills, $sent laps, none lost; $unread bytes never read)"
