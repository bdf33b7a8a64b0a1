#!/usr/bin/env bash
# Fails when a file includes from a layer above its own: arrows point tools -> engine ->
# platform, and nothing below tools/ includes Qt. Run by every build.
set -euo pipefail
root=${1:-.}
cd "$root"
status=0
report() {
  local layer=$1 pattern=$2 what=$3
  local hits
  hits=$(grep -rnE --include='*.cpp' --include='*.h' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$layer" || true)
  if [ -n "$hits" ]; then
    echo "$layer/ includes $what, a layer above it:" >&2
    echo "$hits" >&2
    status=1
  fi
}
report platform 'engine/|tools/' 'engine/ or tools/'
report platform 'Q[A-Za-z]|qt' 'Qt'
report engine 'tools/' 'tools/'
report engine 'Q[A-Za-z]|qt' 'Qt'
exit $status
