# Helpers for end-to-end tests of the real corvalen under Xvfb, driven by xdotool.
# Every process started here is ended by its id when the test exits.

E2E_PIDS=()
e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${E2E_WORK:-}" ] && rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  [ -f "${E2E_WORK:-}/app.log" ] && sed 's/^/app: /' "$E2E_WORK/app.log" >&2
  if [ -n "${DISPLAY:-}" ]; then import -window root "${E2E_SHOT:-/tmp/corvalen-e2e-failure.png}" 2>/dev/null || true; fi
  exit 1
}

# A private X server on the first free display.
e2e_start_x() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -noreset: the server must not restart each time its last client leaves.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  local number
  read -r -t 10 number <"$fifo" || e2e_fail "Xvfb did not start"
  rm -f "$fifo"
  export DISPLAY=":$number"
  local i
  for i in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  e2e_fail "X server $DISPLAY does not answer"
}

# A program folder of its own with a copy of the binary, and a private runtime folder so the
# single-instance lock is this test's alone.
e2e_prepare() {
  E2E_WORK=$(mktemp -d)
  cp "$1" "$E2E_WORK/corvalen"
  # The program's modules (sound and speech, live timing) sit beside it in a build folder.
  local module
  for module in "$(dirname "$1")"/libcorvalen_*.so; do
    [ -f "$module" ] && cp "$module" "$E2E_WORK/"
  done
  mkdir -m 700 "$E2E_WORK/run"
  export XDG_RUNTIME_DIR="$E2E_WORK/run"
  export QT_QPA_PLATFORM=xcb
}

e2e_write_cfg() {  # e2e_write_cfg AUTOSAVE SAVEFOLDER [PORT]
  printf '=Parameters=\r\n0\r\n\r\n0\r\n\r\n0\r\nDejaVu Sans\r\n10\r\nDrivers.txt\r\nComments.txt\r\n%s\r\n%s\r\n%s\r\n=Parameters=\r\n' \
    "${3:-}" "$1" "$2" >"$E2E_WORK/lap.cfg"
}

# e2e_live_on KEY: live timing on at the next start, on loopback at a free port of its own (in
# $E2E_LIVE_PORT), with KEY as a racer's bookmark would keep it.
e2e_live_on() {
  local port=$((20000 + RANDOM % 30000))
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((20000 + RANDOM % 30000)); done
  E2E_LIVE_PORT=$port
  printf '[LiveTiming]\nOn=true\nPort=%s\nKey=%s\nAddress=127.0.0.1\n' "$port" "$1" >"$E2E_WORK/corvalen.ini"
}

# e2e_driver_field WIN TEXT: types a driver into the "Data Edit" driver field, then Esc back to
# LAP.
e2e_driver_field() {
  local height
  height=$(xdotool getwindowgeometry "$1" | awk '/Geometry/ {split($2, a, "x"); print a[2]}')
  xdotool windowfocus "$1"
  xdotool mousemove --window "$1" 300 $((height - 90)) click 1
  sleep 0.2
  xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 30 "$2"
  sleep 0.2
  xdotool key Escape
  sleep 0.2
}

e2e_start_app() {
  "$E2E_WORK/corvalen" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  E2E_PIDS+=($E2E_APP)
}

# Waits for a visible window with exactly this title; prints its id.
e2e_wait_window() {
  local title=$1 id i
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | tail -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  e2e_fail "no window titled '$title'"
}

# The main window (the one with a menu bar) among those titled Corvalen: the largest.
e2e_main_window() {
  local id best="" bestH=0 h i
  for i in $(seq 1 100); do
    for id in $(xdotool search --onlyvisible --name '^Corvalen$' 2>/dev/null); do
      h=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {split($2, a, "x"); print a[2]}')
      if [ "${h:-0}" -gt 300 ] && [ "$h" -gt "$bestH" ]; then best=$id; bestH=$h; fi
    done
    if [ -n "$best" ]; then
      # No window manager here: give it the keyboard focus ourselves.
      xdotool windowfocus "$best" 2>/dev/null || true
      echo "$best"
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "the main window did not appear"
}

# Clicks at a point given relative to the window's bottom-left corner (the LAP button lives there).
e2e_click_from_bottom() {
  local win=$1 x=$2 fromBottom=$3 h
  h=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {split($2, a, "x"); print a[2]}')
  xdotool mousemove --window "$win" "$x" $((h - fromBottom)) click 1
}

e2e_now_ms() { date +%s%3N; }

# e2e_until TRIES WHAT COMMAND...: runs the command every 50 ms until it succeeds; fails the test
# with WHAT when it has not after TRIES tries.
e2e_until() {
  local tries=$1 what=$2 i
  shift 2
  for ((i = 0; i < tries; i++)); do
    "$@" 2>/dev/null && return 0
    sleep 0.05
  done
  e2e_fail "$what"
}

e2e_visible_windows() { xdotool search --onlyvisible --class '' 2>/dev/null | wc -l; }

# e2e_menu KEY ITEM: opens a menu with Alt and its letter, waits until it shows, picks the item.
e2e_menu() {
  local before
  before=$(e2e_visible_windows)
  xdotool key "alt+$1"
  e2e_until 60 "the alt+$1 menu did not open" eval '[ "$(e2e_visible_windows)" -gt "$before" ]'
  xdotool key "$2"
}

# e2e_quit PID WINDOW: File > Quit in the given window; the program must end with 0 promptly.
# A box over the main window: the smaller of the visible windows titled Corvalen.
e2e_box() {
  local id h
  for id in $(xdotool search --onlyvisible --name '^Corvalen$' 2>/dev/null); do
    h=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {split($2, a, "x"); print a[2]}')
    if [ "${h:-0}" -le 300 ]; then echo "$id"; return 0; fi
  done
  return 1
}
e2e_quit() {
  xdotool windowfocus "$2" 2>/dev/null || true
  e2e_menu f x
  e2e_wait_exit "$1" 40
  [ "$E2E_EXIT" = 0 ] || e2e_fail "Quit did not end the program promptly with 0: $E2E_EXIT"
}

# e2e_lap_file FOLDER LINES: waits until the folder's lap data file has that many lines; prints
# its path.
e2e_lap_file() {
  local folder=$1 lines=$2 file
  _e2e_has_lines() {
    file=$(ls "$folder"/[0-9]*_[0-9]*.txt 2>/dev/null | head -n 1)
    [ -n "$file" ] && [ "$(wc -l <"$file")" -eq "$lines" ]
  }
  e2e_until 100 "no lap data file of $lines lines in $folder: $(ls "$folder"; cat "$folder"/[0-9]*_[0-9]*.txt 2>/dev/null)" _e2e_has_lines
  echo "$file"
}

# Waits until a process started by this shell has ended; sets E2E_EXIT to its exit code, or to
# "running" when it is still there after the given number of 50 ms steps. Not for a subshell:
# only this shell can collect its children.
e2e_wait_exit() {
  local pid=$1 i
  E2E_EXIT=running
  for i in $(seq 1 "${2:-20}"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      E2E_EXIT=$?
      return 0
    fi
    sleep 0.05
  done
}

# e2e_check_lap FILE ROW WANT_MS TOLERANCE_MS: the lap time of a row of a lap data file against
# the time the test measured between its events.
e2e_check_lap() {
  local file=$1 row=$2 want=$3 tolerance=$4 text ms diff
  text=$(sed -n "$((row + 1))p" "$file" | cut -d, -f4)
  [ -n "$text" ] || e2e_fail "lap $row is not in $file"
  ms=$((10#${text:0:2} * 3600000 + 10#${text:3:2} * 60000 + 10#${text:6:2} * 1000 + 10#${text:9:3}))
  diff=$((ms - want))
  [ "${diff#-}" -le "$tolerance" ] || e2e_fail "lap $row is $text, expected $want ms (within $tolerance ms): $(cat "$file")"
}

# A timing device on COM1: the pty_pair helper (the command given, which may run it as another
# user) makes a pseudo-terminal pair, and "ports.cfg" maps COM1 to it.
e2e_start_device() {
  coproc DEVICE { "$@"; }
  E2E_PIDS+=($DEVICE_PID)
  read -r -t 5 E2E_DEVICE <&"${DEVICE[0]}" || e2e_fail "no pseudo-terminal"
  printf 'COM1=%s\n' "$E2E_DEVICE" >"$E2E_WORK/ports.cfg"
}

# Sends bytes from the device; prints the wall-clock time of the write in milliseconds.
e2e_send() {
  local at
  echo "$1" >&"${DEVICE[1]}"
  read -r -t 5 at <&"${DEVICE[0]}" || e2e_fail "the device helper did not answer"
  echo "$at"
}
