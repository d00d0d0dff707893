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
port=$((20000 + RANDOM % 30000))
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((20000 + RANDOM % 30000)); done
key=benchKey0123456789abcd
printf '[LiveTiming]\nOn=true\nPort=%s\nKey=%s\nAddress=127.0.0.1\n' "$port" "$key" >"$E2E_WORK/corvalen.ini"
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
