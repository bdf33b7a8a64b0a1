#!/usr/bin/env bash
# Runs every benchmark; figures are printed, never checked. Drawing benchmarks need a
# display, so the run happens on a virtual one.
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  shopt -s nullglob
  for b in "$0"/bin/bench_*; do
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
  done' "$build"
