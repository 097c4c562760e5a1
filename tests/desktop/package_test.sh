#!/bin/sh
# Builds the Debian package from the build, unpacks it into an empty root with dpkg -x and
# checks its files, its launcher and its dependencies:
#   package_test.sh BUILD_DIR CHECKER_BUILT
set -eu
build=$1
checker=$2
. "$(dirname "$0")/installed_files.sh"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$root/out" >"$root/cpack.log" 2>&1 || {
  cat "$root/cpack.log"
  exit 1
}
set -- "$root"/out/maladies_*.deb
[ $# = 1 ] && [ -f "$1" ] || { echo "no single package in: $(ls "$root/out")"; exit 1; }
deb=$1

dpkg -x "$deb" "$root/fs"
installed_files "$checker" | sed 's|^|usr/|' >"$root/expected"
files_under "$root/fs" >"$root/seen"
diff -u "$root/expected" "$root/seen"
grep -qx 'Path=/usr/share/maladies' \
  "$root/fs/usr/share/applications/fr.ateliermaladies.maladies.desktop"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation2 qt6-translations-l10n; do
  echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" ||
    { echo "Depends lacks $package: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = maladies ]
