#!/usr/bin/env bash
# Converts the demo scenery models with ZarvXConv in batch mode.
set -euo pipefail
build=$1
demo=$2
folder="$demo/Sceneryobjects/Zarv_Demo/model"
echo
echo "ZarvXConv: converting the demo scenery models (z up, welded, unused materials dropped)"
"$build/bin/ZarvXConv" --no-window "$folder/shelter.x" "$folder/signpost.x" "$folder/timetable.x"
echo "ZarvXConv: the shelter once more, one file per part"
"$build/bin/ZarvXConv" --no-window --separate-files "$folder/shelter.x"
echo "  the z3d files are in $folder:"
for f in "$folder"/*.z3d; do
  printf '    %-24s %6d bytes\n' "$(basename "$f")" "$(stat -c %s "$f")"
done
