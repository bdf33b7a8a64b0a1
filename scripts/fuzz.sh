#!/usr/bin/env bash
# Runs each libFuzzer target for a short while, starting from its seed corpus in fuzz/<subsystem>/corpus/<target>.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
found=0
for fuzzer in "$build"/bin/fuzz_*; do
  name=$(basename "$fuzzer")
  found=1
  work=$(mktemp -d)
  seeds=()
  for dir in "$root"/fuzz/*/corpus/"${name#fuzz_}"; do seeds+=("$dir"); done
  echo "== $name (${seconds}s)"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
    "$work" "${seeds[@]}" 2>"$work.log" || { tail -n 60 "$work.log"; echo "$name found a fault"; exit 1; }
  tail -n 1 "$work.log"
  rm -rf "$work" "$work.log"
done
[ "$found" = 1 ] || echo "no fuzz targets built"
