#!/usr/bin/env bash
# Runs every benchmark; figures are printed, never checked. Drawing benchmarks need a
# display, so the run happens on a virtual one. Afterwards each figure that has a
# reference (a plain copy, plain OpenGL, a naive C program, the warm run) is printed as a
# ratio against it, measured in the same run.
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1
unset QT_QPA_PLATFORM
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  shopt -s nullglob
  for b in "$0"/bin/bench_*; do
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true --benchmark_out="$1/$(basename "$b").json" \
      --benchmark_out_format=json
  done' "$build" "$results" || status=$?
# The ratios of whatever ran, even when a benchmark program failed.
python3 "$(dirname "$0")/bench-ratios.py" "$results"/*.json
python3 "$(dirname "$0")/bench-processes.py" "$build"
exit "$status"
