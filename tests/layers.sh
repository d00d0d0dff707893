#!/usr/bin/env bash
# The layers point one way: each folder may include its own headers and those of the folders
# below it, never those above. Fails with every include that reaches the wrong way.
#   base <- settings <- engine <- list, io, live, store <- app
set -uo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]="base"
  [settings]="base settings"
  [engine]="base settings engine"
  [list]="base settings engine list"
  [io]="base settings engine io"
  [live]="base settings engine live"
  [store]="base settings engine store"
  [app]="base settings engine list io live store app"
)

bad=0
for folder in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "$file reaches up into $target/: ${hit#*:}"; bad=1 ;;
    esac
  done < <(grep -H -E '^#include "[^/"]+/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null)
  # A header included by bare name hides which layer it comes from.
  if grep -H -E '^#include "[^/"]+\.h"' "$folder"/*.h "$folder"/*.cpp 2>/dev/null; then bad=1; fi
done
[ "$bad" -eq 0 ] && echo "layers: every include points down"
exit "$bad"
