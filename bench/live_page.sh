#!/usr/bin/env bash
# The live page's weight and its first paint on a phone-sized headless chromium, loaded afresh
# many times from the real program on loopback (the first load of a new browser included).
#   bench/live_page.sh [binary] [loads]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/scripts/deps.sh"
corvalen_install_npm >/dev/null || exit 1
binary=${1:-$root/build/corvalen}
loads=${2:-20}

e2e_start_x
e2e_prepare "$binary"
e2e_write_cfg 0 "$E2E_WORK/"
# Loopback only, on a port of its own; the key as a racer's bookmark would keep it.
key=benchKey0123456789abcd
e2e_live_on "$key"
port=$E2E_LIVE_PORT
e2e_start_app
e2e_main_window >/dev/null || exit 1
coproc PAGE { cd "$root/tests/live" && exec node page.mjs 2>&1; }
E2E_PIDS+=($PAGE_PID)
ask() {
  local answer
  echo "$*" >&"${PAGE[1]}"
  read -r -t 120 answer <&"${PAGE[0]}" || e2e_fail "the page did not answer '$*'"
  [[ $answer == ok* ]] || e2e_fail "page: $* -> $answer"
  echo "${answer#ok }"
}
ask open "http://127.0.0.1:$port/live/$key" >/dev/null
echo "first load of a new browser: $(ask paint 0)"
echo "loads afresh: $(ask paint "$loads")"
echo quit >&"${PAGE[1]}"
