#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [-Doption...] [--target NAME]
set -euo pipefail
dir=$1
shift
options=()
target=()
while [ $# -gt 0 ]; do
  case $1 in
    --target) target+=(--target "$2"); shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
fi
cmake --build "$dir" --parallel "$(nproc)" "${target[@]}"
