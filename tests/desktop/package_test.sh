#!/bin/sh
# Checks the Debian packages that make package built in PACKAGE_BUILD:
#   package_test.sh PACKAGE_BUILD contents|lintian PACKAGING_NOTES
#   package_test.sh PACKAGE_BUILD reproducible OTHER_PACKAGE_BUILD
# contents: the files of the .deb, unpacked with dpkg -x, their owners, its launcher and its
# fields, and a debug symbols package that holds those of the programs only; lintian: no error and
# no warning on the .changes and the .dsc, and every other tag it gives named in PACKAGING_NOTES,
# with the reason it stays; reproducible: the same .deb files and source package, byte for byte,
# as the build in OTHER_PACKAGE_BUILD.
set -eu
build=$1
check=$2
. "$(dirname "$0")/installed_files.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The one file that a pattern names in a folder.
only() {
  [ $# = 1 ] && [ -f "$1" ] || { echo "FAIL: not a single file: $*" >&2; exit 1; }
  echo "$1"
}
deb=$(only "$build"/maladies_*.deb)

case $check in
contents)
  dpkg -x "$deb" "$work/fs"
  installed_files | sed 's|^|usr/|' >"$work/expected"
  files_under "$work/fs" >"$work/seen"
  diff -u "$work/expected" "$work/seen"
  # Built without root, yet owned by root, as Debian's packages are.
  owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
  [ "$owners" = root/root ] || fail "files owned by: $owners"
  launcher=$work/fs/usr/share/applications/fr.ateliermaladies.maladies.desktop
  grep -qx 'Exec=/usr/bin/maladies --fenetre-console' "$launcher" ||
    fail "$(grep '^Exec=' "$launcher")"
  grep -qx 'Path=/usr/share/maladies' "$launcher" || fail "$(grep '^Path=' "$launcher")"
  for field in Package=maladies Section=science Priority=optional \
    'Maintainer=Atelier logiciel des maladies <atelier@ateliermaladies.fr>' \
    Homepage=https://ateliermaladies.fr/maladies/; do
    [ "$(dpkg-deb -f "$deb" "${field%%=*}")" = "${field#*=}" ] ||
      fail "${field%%=*}: $(dpkg-deb -f "$deb" "${field%%=*}")"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation2 qt6-translations-l10n; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" ||
      fail "Depends lacks $package: $depends"
  done
  # The desktop starts the program without a terminal: the package asks for none.
  [ -z "$(dpkg-deb -f "$deb" Recommends Suggests)" ] ||
    fail "it asks for more: $(dpkg-deb -f "$deb" Recommends Suggests)"
  # A new version starts with its entry in the changelog, installed from debian/changelog.
  version=$(dpkg-deb -f "$deb" Version)
  latest=$(gzip -dc "$work/fs/usr/share/doc/maladies/changelog.gz" | head -n 1)
  [ "$latest" = "${latest#maladies ($version) }" ] && fail "the changelog starts with: $latest"
  # The debug symbols of both programs and of the console window's module, found by their build IDs, with what dwz took out of both
  # into one file, and nothing else.
  dbgsym=$(only "$build"/maladies-dbgsym_"$version"_*.deb)
  dpkg -x "$dbgsym" "$work/dbgsym"
  {
    for program in usr/bin/maladies usr/bin/maladies-check \
      usr/lib/maladies/modules/maladies-console-window.so; do
      id=$(readelf --notes "$work/fs/$program" | sed -n 's/^ *Build ID: //p')
      [ -n "$id" ] || fail "$program carries no build ID"
      echo "usr/lib/debug/.build-id/$(echo "$id" | cut -c 1-2)/$(echo "$id" | cut -c 3-).debug"
    done
    echo "usr/lib/debug/.dwz/$(dpkg-architecture -q DEB_HOST_MULTIARCH)/maladies.debug"
  } | LC_ALL=C sort >"$work/expected-debug"
  files_under "$work/dbgsym" | grep -v '^usr/share/doc/' >"$work/seen-debug"
  diff -u "$work/expected-debug" "$work/seen-debug"
  ;;
lintian)
  notes=$3
  changes=$(only "$build"/maladies_*.changes)
  dsc=$(only "$build"/maladies_*.dsc)
  lintian --pedantic --display-info --display-experimental --fail-on error,warning \
    "$changes" "$dsc" >"$work/tags" 2>"$work/errors" || {
    cat "$work/tags" "$work/errors"
    fail "lintian finds errors or warnings"
  }
  cat "$work/tags"
  for tag in $(sed -n 's/^[IPX]: [^ ]*\( source\)\{0,1\}: \([^ ]*\).*$/\2/p' "$work/tags" | sort -u); do
    grep -qF "\`$tag\`" "$notes" || fail "$tag is not named in $notes"
  done
  ;;
reproducible)
  other=$3
  (cd "$build" && sha256sum maladies*.deb maladies_*.dsc maladies_*.tar.xz) >"$work/first"
  (cd "$other" && sha256sum maladies*.deb maladies_*.dsc maladies_*.tar.xz) >"$work/second"
  [ "$(wc -l <"$work/first")" = 4 ] ||
    fail "not a package, its debug symbols and the source package: $(cat "$work/first")"
  diff -u "$work/first" "$work/second" || fail "two builds of the same sources differ"
  ;;
*)
  echo "unknown check: $check" >&2
  exit 2
  ;;
esac
