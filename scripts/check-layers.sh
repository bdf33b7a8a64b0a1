#!/usr/bin/env bash
# Fails when a file includes from a layer above its own: arrows point tools -> engine ->
# platform, and nothing below tools/ includes Qt. The engine never asks the user anything,
# so it never includes platform/ui either. Also fails when a header opens a namespace to
# every file that includes it with a using-directive. Run by every build.
set -euo pipefail
root=${1:-.}
cd "$root"
status=0
report() {
  local layer=$1 pattern=$2 what=$3 why=${4:-a layer above it}
  local hits
  hits=$(grep -rnE --include='*.cpp' --include='*.h' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$layer" || true)
  if [ -n "$hits" ]; then
    echo "$layer/ includes $what, $why:" >&2
    echo "$hits" >&2
    status=1
  fi
}
report platform 'engine/|tools/' 'engine/ or tools/'
report platform 'Q[A-Za-z]|qt' 'Qt'
report engine 'tools/' 'tools/'
report engine 'Q[A-Za-z]|qt' 'Qt'
# The engine reports through its log sink and never asks the user itself: the programs
# decide between the log, a message box and stderr.
report engine 'platform/ui/' 'platform/ui/' 'which only the programs use: the engine reports through its log sink'
directives=$(grep -rnE --include='*.h' '^[[:space:]]*using[[:space:]]+namespace[[:space:]]' platform engine tools || true)
if [ -n "$directives" ]; then
  echo "a header brings a namespace into every file that includes it (qualify the names instead):" >&2
  echo "$directives" >&2
  status=1
fi
exit $status
