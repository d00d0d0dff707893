#!/usr/bin/env bash
# The program among the others on a desktop: a logout's SIGTERM, a closed terminal's SIGHUP and
# Ctrl+C's SIGINT quit it as File > Quit does (open dialogs cancelled, the last lap on disk, the
# lock let go, the run ended, exit 0 within a session manager's few seconds); the files it makes
# are its user's alone; without XDG_RUNTIME_DIR two users' runs do not lock each other out.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] || { echo "usage: desktop_citizen.sh corvalen" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
umask 022  # a common umask, under which new files are readable by everyone

mode_of() { stat -c %a "$1" 2>/dev/null || echo missing; }

# --- Quit signals ---------------------------------------------------------------------------
for signal in TERM HUP INT; do
  folder="$E2E_WORK/laps-$signal"
  mkdir -p "$folder"
  e2e_write_cfg 1 "$folder/"
  e2e_start_app
  win=$(e2e_main_window) || exit 1
  xdotool key Return; sleep 0.3; xdotool key Return
  file=$(e2e_lap_file "$folder" 2) || exit 1
  if [ "$signal" = TERM ]; then
    # A dialog open at the logout is cancelled, not left holding the program.
    e2e_menu e p
    e2e_wait_window Propaty >/dev/null || exit 1
  fi
  kill -"$signal" "$E2E_APP"
  e2e_wait_exit "$E2E_APP" 120  # six seconds: the deadline is four
  [ "$E2E_EXIT" = 0 ] || e2e_fail "SIG$signal: the program did not end with 0 in time: $E2E_EXIT"
  [ ! -e "$XDG_RUNTIME_DIR/corvalen.lock" ] || e2e_fail "SIG$signal: the lock was left behind"
  [ "$(wc -l <"$file")" -eq 2 ] || e2e_fail "SIG$signal: the lap data file lost laps: $(cat "$file")"
  sleep 1.1  # the next run's file gets a name of its own
done

# The run was ended by the quit: the next start asks nothing.
e2e_write_cfg 0 "$E2E_WORK/"
e2e_start_app
win=$(e2e_main_window) || exit 1
sleep 1
box=$(e2e_box) && e2e_fail "a box after a quit by signal: the run was not ended ($box)"

# --- The program's own files ----------------------------------------------------------------
[ "$(mode_of "$E2E_WORK/corvalen.db")" = 600 ] ||
  e2e_fail "corvalen.db is $(mode_of "$E2E_WORK/corvalen.db"), not 600"
e2e_menu v d  # View > Driver Summary: the choice is kept in corvalen.ini
summary=$(e2e_wait_window "Driver Summary") || exit 1
e2e_until 60 "corvalen.ini was not written" test -f "$E2E_WORK/corvalen.ini"
[ "$(mode_of "$E2E_WORK/corvalen.ini")" = 600 ] ||
  e2e_fail "corvalen.ini is $(mode_of "$E2E_WORK/corvalen.ini"), not 600"
# Escape closes the summary, as its close box does.
xdotool windowfocus "$summary"; sleep 0.2; xdotool key Escape
e2e_until 60 "Escape did not close the driver summary" \
  eval '[ -z "$(xdotool search --onlyvisible --name "^Driver Summary\$")" ]'
e2e_quit "$E2E_APP" "$win"

# --- No runtime folder ------------------------------------------------------------------------
# Each user's lock lives in a folder of that user's own, so two users run side by side.
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$E2E_WORK"  # the other user passes through to its own folder
  tmp="$E2E_WORK/tmp"
  mkdir -m 1777 "$tmp"
  other="$E2E_WORK/other"
  mkdir "$other"
  cp "$E2E_WORK/corvalen" "$other/"
  for module in "$E2E_WORK"/libcorvalen_*.so; do [ -f "$module" ] && cp "$module" "$other/"; done
  chown -R 65534:65534 "$other"
  env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$E2E_WORK/corvalen" >"$E2E_WORK/app.log" 2>&1 &
  first=$!
  E2E_PIDS+=($first)
  e2e_main_window >/dev/null || exit 1
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -u XDG_RUNTIME_DIR TMPDIR="$tmp" QT_QPA_PLATFORM=xcb "$other/corvalen" >"$other/app.log" 2>&1 &
  second=$!
  E2E_PIDS+=($second)
  e2e_until 100 "another user's run was locked out: $(cat "$other/app.log")" \
    eval '[ "$(xdotool search --onlyvisible --name "^Corvalen\$" | wc -l)" -ge 2 ]'
  kill -0 "$second" 2>/dev/null || e2e_fail "the second user's run ended: $(cat "$other/app.log")"
  for user in root nobody; do
    [ "$(mode_of "$tmp/runtime-$user")" = 700 ] ||
      e2e_fail "runtime-$user is $(mode_of "$tmp/runtime-$user"), not 700"
  done
  [ ! -e "$tmp/corvalen.lock" ] || e2e_fail "a lock shared by every user"
  kill -TERM "$first" "$second"
  e2e_wait_exit "$first" 120
  [ "$E2E_EXIT" = 0 ] || e2e_fail "the first run did not end with 0: $E2E_EXIT"
  e2e_wait_exit "$second" 120
  [ "$E2E_EXIT" = 0 ] || e2e_fail "the second run did not end with 0: $E2E_EXIT"
fi
echo "desktop citizen: ok"
