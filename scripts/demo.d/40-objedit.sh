#!/usr/bin/env bash
# The junction editor's demo object: its model converted by ZarvXConv, then drawn to a
# picture and checked by ZarvObjEdit in batch mode (no window, no display needed), and
# the unsafe junction checked beside it: its traffic-light programme shows every finding
# of the junction safety check.
set -euo pipefail
build=$1
demo=$2
folder="$demo/Sceneryobjects/Zarv_Demo"
picture="$build/demo_junction.png"
echo
echo "ZarvXConv: converting the demo junction's model"
"$build/bin/ZarvXConv" --no-window "$folder/model/junction.x"
echo "ZarvObjEdit: drawing the demo junction as the editor shows it (model, templates, paths, markers)"
env -u DISPLAY "$build/bin/ZarvObjEdit" --no-window --main-folder "$demo" \
  --render "$folder/junction.sco" "$picture" --size 1024x768 --pitch=-60 --distance 60 | sed 's/^/  wrote /'
echo "ZarvObjEdit: what the editor reads from the demo junction"
"$build/bin/ZarvObjEdit" --no-window --main-folder "$demo" --check "$folder/junction.sco" | sed 's/^/  /'
echo "ZarvObjEdit: the unsafe junction, whose traffic-light programme has one of each finding"
"$build/bin/ZarvObjEdit" --no-window --main-folder "$demo" --check "$folder/junction_unsafe.sco" | sed 's/^/  /'
