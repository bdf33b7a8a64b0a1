#!/usr/bin/env bash
# Runs every test with ctest under a virtual X display, so window and drawing tests run too.
set -euo pipefail
build=${1:-build}
jobs=${2:-2}
export LIBGL_ALWAYS_SOFTWARE=1
# Sound tests that open a real device get OpenAL Soft's null output: no sound card needed.
export ALSOFT_DRIVERS=null
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs"
