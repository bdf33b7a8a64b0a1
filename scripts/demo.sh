#!/usr/bin/env bash
# Shows what the suite built and works through the demo content folder.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
echo "Programs in $build/bin:"
for p in ZarvXConv Strelvo Lakivo ZarvObjEdit; do
  [ -x "$build/bin/$p" ] && echo "  $p"
done
echo
echo "Demo content folder $root/demo:"
(cd "$root/demo" && find . -type f | sort | sed 's/^\.\//  /')
# Each program's demo step lives in scripts/demo.d/, run in name order.
for step in "$root"/scripts/demo.d/*.sh; do
  [ -f "$step" ] && bash "$step" "$build" "$root/demo"
done
exit 0
