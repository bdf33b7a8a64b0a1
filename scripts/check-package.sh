#!/usr/bin/env bash
# Builds the Debian package from a build folder whose programs are built, and checks it: the
# file name, the fields apt reads, every file an installed suite needs, nothing outside
# /usr, and lintian without errors when lintian is installed.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/zarv_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no $deb; cpack wrote: $(ls "$work")" >&2; exit 1; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/share/mime/packages/zarv.xml
  /usr/share/metainfo/org.example.zarv.ZarvObjEdit.metainfo.xml
  /usr/share/doc/zarv/copyright /usr/share/doc/zarv/changelog.gz
  /usr/lib/zarv/zarv_ximport
  /usr/share/zarv/helper/path.sli /usr/share/zarv/helper/ks.x /usr/share/zarv/texture/helper_ks.bmp
  /usr/share/zarv/Sceneryobjects/Zarv_Demo/junction.sco
  /usr/share/zarv/Sceneryobjects/Zarv_Demo/model/junction.z3d
  /usr/share/zarv/Vehicles/Zarv_Demobus/repaint/demobus.rpc
  /usr/share/zarv/screenshots/objedit-demo-junction.png
)
for program in ZarvObjEdit ZarvXConv Strelvo Lakivo; do
  expected+=(/usr/bin/$program /usr/lib/zarv/${program}_window.so /usr/share/man/man1/$program.1.gz
    /usr/share/applications/org.example.zarv.$program.desktop
    /usr/share/icons/hicolor/scalable/apps/org.example.zarv.$program.svg)
done
for kind in cars hum rail air; do
  for n in 1 2; do expected+=(/usr/share/zarv/texture/helper_path_${kind}_$n.bmp); done
done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
outside=$(grep -v '^/usr/' <<<"$files" | grep -vx '/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
grep -q '\.py$' <<<"$files" && fail "the package holds the content's drawing scripts"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ -n "$(field Homepage)" ] || fail "no Homepage"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for library in libqt6widgets6 libassimp5 libsquish0 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library (shlibdeps): $depends"
done
grep -qE '(^|, )(cmake|gcc|g\+\+|ninja-build|[a-z0-9.+-]+-dev)( |,|$)' <<<"$depends" && fail "Depends names build tools: $depends"

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log" >&2
    fail "lintian reports errors"
  }
else
  echo "lintian is not installed: skipped"
fi

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): $(wc -l <<<"$files") entries, every expected file present"
