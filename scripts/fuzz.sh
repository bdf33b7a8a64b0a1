#!/usr/bin/env bash
# Runs each libFuzzer target for a short while, starting from its seed corpus in fuzz/<subsystem>/corpus/<target>.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
# Undefined behaviour stops the target like a crash, also in a build made without
# -fno-sanitize-recover.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
found=0
for fuzzer in "$build"/bin/fuzz_*; do
  name=$(basename "$fuzzer")
  found=1
  work=$(mktemp -d)
  seeds=()
  for dir in "$root"/fuzz/*/corpus/"${name#fuzz_}"; do seeds+=("$dir"); done
  echo "== $name (${seconds}s)"
  # The seeds are run first, so every input kept there is checked on every run.
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
    -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>"$work.log" ||
    { tail -n 60 "$work.log"; echo "$name found a fault (the input is kept in $work)"; exit 1; }
  tail -n 1 "$work.log"
  rm -rf "$work" "$work.log"
done
[ "$found" = 1 ] || echo "no fuzz targets built"
