#!/usr/bin/env bash
# A timing device on COM1, which "ports.cfg" maps to a pseudo-terminal: "@" records laps at the
# moment of the write; "*" opens the reset question and a second "*" answers it Yes.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
[ -x "${1:-}" ] && [ -x "${2:-}" ] || { echo "usage: serial.sh corvalen pty_pair" >&2; exit 2; }

e2e_start_x
e2e_prepare "$1"
e2e_start_device "$2"
e2e_write_cfg 1 "$E2E_WORK/" COM1
e2e_start_app
win=$(e2e_main_window) || exit 1

# The gaps between the device's bytes; each lap is checked against the bytes' own write times.
w0=$(e2e_send @); sleep 0.35
w1=$(e2e_send @); sleep 0.5
w2=$(e2e_send @); sleep 0.27
w3=$(e2e_send @)

file=$(e2e_lap_file "$E2E_WORK" 4) || exit 1
e2e_check_lap "$file" 1 $((w1 - w0)) 5
e2e_check_lap "$file" 2 $((w2 - w1)) 5
e2e_check_lap "$file" 3 $((w3 - w2)) 5

# "*" asks; a second "*" answers Yes.
e2e_send '*' >/dev/null
e2e_wait_window "確認" >/dev/null || exit 1
e2e_send '*' >/dev/null
e2e_until 60 "the question stayed open" eval '[ -z "$(xdotool search --onlyvisible --name "^確認\$")" ]'
[ "$(wc -l <"$file")" -eq 4 ] || e2e_fail "the cleared run's file changed"

# Cleared: the next "@" starts a new run in a file of its own (file names go by the second).
sleep 1.1
e2e_send @ >/dev/null
e2e_until 60 "no new run after the clear" eval '[ "$(ls "$E2E_WORK"/[0-9]*_[0-9]*.txt | wc -l)" -eq 2 ]'

e2e_quit "$E2E_APP" "$win"
echo "serial end-to-end: ok"
