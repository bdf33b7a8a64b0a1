#!/usr/bin/env bash
# Validates the desktop entries, the file types and the AppStream metainfo with the
# freedesktop tools, each when it is installed.
set -euo pipefail
source_dir=$1
build=$2
status=0
if command -v desktop-file-validate >/dev/null 2>&1; then
  for entry in "$source_dir"/packaging/applications/*.desktop; do
    desktop-file-validate "$entry" || status=1
  done
else
  echo "desktop-file-validate is not installed: skipped"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$build"/packaging/*.metainfo.xml || status=1
else
  echo "appstreamcli is not installed: skipped"
fi
if command -v update-mime-database >/dev/null 2>&1; then
  # The file types go into a database of their own: any complaint fails, and each type
  # must be found by its file name.
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  mime=$data/mime
  mkdir -p "$mime/packages"
  cp "$source_dir/packaging/zarv-mime.xml" "$mime/packages/zarv.xml"
  complaints=$(XDG_DATA_DIRS=$data update-mime-database "$mime" 2>&1) || status=1
  [ -z "$complaints" ] || { echo "$complaints"; status=1; }
  for glob in application/x-zarv-scenery-object:*.sco application/x-zarv-repaint-config:*.rpc \
    application/x-zarv-spline:*.sli model/x-zarv-z3d:*.z3d; do
    grep -qxF "$glob" "$mime/globs" || { echo "the file types lack $glob"; status=1; }
  done
else
  echo "update-mime-database is not installed: skipped"
fi
exit $status
