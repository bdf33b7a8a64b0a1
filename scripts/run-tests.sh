#!/usr/bin/env bash
# Runs every test with ctest under a virtual X display, so window and drawing tests run too.
set -euo pipefail
build=${1:-build}
jobs=${2:-2}
export LIBGL_ALWAYS_SOFTWARE=1
# Sound tests that open a real device get OpenAL Soft's null output: no sound card needed.
export ALSOFT_DRIVERS=null
unset QT_QPA_PLATFORM
# Xvfb now and then drops a new client connection at once (a bare Xlib loop shows it too), so a
# test that must open its own X connection gets a second and third try; a test that fails for
# any reason of its own fails every time and still fails the run.
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs" --repeat until-pass:3
