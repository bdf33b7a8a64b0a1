#!/usr/bin/env bash
# Compiles the demo streets with Strelvo in batch mode and exports their meshes.
set -euo pipefail
build=$1
demo=$2
folder="$demo/Splines/Zarv_Demo"
echo
echo "Strelvo: compiling the demo street descriptions into spline definitions"
"$build/bin/Strelvo" --no-window compile "$folder/two_lane_road.txt" "$folder/grass_middle_road.txt" |
  sed 's/^/  wrote /'
echo "Strelvo: a straight 20 m piece of each street as a DirectX text mesh (z up)"
"$build/bin/Strelvo" --no-window export "$folder/two_lane_road.sli" "$folder/grass_middle_road.sli" |
  sed 's/^/  wrote /'
echo "  the definitions (.sli), meshes (.x) and their textures (texture/) are in $folder;"
echo "  the junction editor's strip spline is $demo/helper/path.sli"
