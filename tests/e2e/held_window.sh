#!/usr/bin/env bash
# The window's thread cannot run for a second and a half (its X server has stalled) while the
# timing device sends "@" every 300 ms: every byte is still its own lap, stamped at its own
# moment, once the window runs again. Then noise while it is held pushes no lap out.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] && [ -x "${2:-}" ] || { echo "usage: held_window.sh corvalen pty_pair" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_start_device "$2"
e2e_write_cfg 1 "$E2E_WORK/" COM1
e2e_start_app
win=$(e2e_main_window) || exit 1

# The X server stops answering for a second and a half, as a slow or stalled one does: the
# window's thread waits for it at its next repaint.
xserver=${E2E_PIDS[0]}
kill -STOP "$xserver"
w=()
for k in 0 1 2 3 4; do
  w+=("$(e2e_send @)")
  [ "$k" -lt 4 ] && sleep 0.3
done
sleep 0.3
held=$(cat "$E2E_WORK"/[0-9]*_[0-9]*.txt 2>/dev/null | wc -l)
kill -CONT "$xserver"
# The laps are saved from the window's thread: at most what came before it stalled is there.
[ "$held" -le 2 ] || e2e_fail "the window was not held: $held lines written meanwhile"

file=$(e2e_lap_file "$E2E_WORK" 5) || exit 1
for k in 1 2 3 4; do
  e2e_check_lap "$file" "$k" $((w[k] - w[k - 1])) 5
done

# Held again while a device at the wrong speed sends 5,000 bytes of noise, then ten laps: noise
# takes no room from the laps, and all ten are there once the window runs again.
kill -STOP "$xserver"
e2e_send "$(head -c 5000 /dev/zero | tr '\0' 'x')" >/dev/null
for k in 1 2 3 4 5 6 7 8 9 10; do
  e2e_send @ >/dev/null
  sleep 0.05
done
kill -CONT "$xserver"
file=$(e2e_lap_file "$E2E_WORK" 15) || exit 1
e2e_quit "$E2E_APP" "$win"
echo "held window end-to-end: ok"
