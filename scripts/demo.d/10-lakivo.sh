#!/usr/bin/env bash
# Bakes the demo repaint with Lakivo in batch mode.
set -euo pipefail
build=$1
demo=$2
folder="$demo/Vehicles/Zarv_Demobus/repaint"
echo
echo "Lakivo: baking the demo repaint"
out=$("$build/bin/Lakivo" --no-window "$folder/demobus.rpc" "$folder/demobus_red.bmp")
echo "  wrote $out (a 32-bit bitmap with alpha, named .dds as the simulator expects)"
