#!/bin/sh
# Installs the build into an empty folder with cmake --install and checks one side of the result:
#   install_test.sh BUILD_DIR CHECKER_BUILT files|desktop-entry|metainfo
set -eu
build=$1
checker=$2
check=$3
. "$(dirname "$0")/installed_files.sh"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
cmake --install "$build" --prefix "$prefix" >"$root/install.log" || {
  cat "$root/install.log"
  exit 1
}
launcher=$prefix/share/applications/fr.ateliermaladies.maladies.desktop

case $check in
files)
  installed_files "$checker" >"$root/expected"
  files_under "$prefix" >"$root/seen"
  diff -u "$root/expected" "$root/seen"
  # The launcher starts the program where the shipped base lies.
  grep -qx "Path=$prefix/share/maladies" "$launcher"
  cmp "$prefix/share/maladies/enr_mal_0.txt" "$(dirname "$0")/../../data/enr_mal_0.txt"
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/maladies" --version)
  [ "$version" = "maladies $(sed -n 's/^.*<release version="\([^"]*\)".*$/\1/p' \
    "$prefix/share/metainfo/fr.ateliermaladies.maladies.metainfo.xml")" ]
  # A man page that groff warns about shows broken.
  for page in "$prefix"/share/man/man1/*.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
  done
  ;;
desktop-entry)
  # Hints count too: they are what a menu shows wrongly.
  report=$(desktop-file-validate "$launcher" 2>&1) || { echo "$report"; exit 1; }
  [ -z "$report" ] || { echo "$report"; exit 1; }
  grep -qx 'Terminal=true' "$launcher"
  grep -qx 'Exec=maladies' "$launcher"
  ;;
metainfo)
  # No network here: the screenshot's address is checked for its form only.
  report=$(appstreamcli validate --no-net --pedantic \
    "$prefix/share/metainfo/fr.ateliermaladies.maladies.metainfo.xml" 2>&1) ||
    { echo "$report"; exit 1; }
  if echo "$report" | grep -q '^[EWIP]:'; then echo "$report"; exit 1; fi
  ;;
*)
  echo "unknown check: $check" >&2
  exit 2
  ;;
esac
