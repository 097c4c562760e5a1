#!/bin/sh
# Checks the Debian package that make package built:
#   package_test.sh PACKAGE_BUILD contents|lintian PACKAGING_NOTES
# contents: its files, unpacked with dpkg -x, its launcher and its fields; lintian: no error and
# no warning, and every other tag it gives named in PACKAGING_NOTES, with the reason it stays.
set -eu
build=$1
check=$2
notes=$3
. "$(dirname "$0")/installed_files.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
set -- "$build"/maladies_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "no single package in $build: $*"
deb=$1

case $check in
contents)
  dpkg -x "$deb" "$work/fs"
  installed_files | sed 's|^|usr/|' >"$work/expected"
  files_under "$work/fs" >"$work/seen"
  diff -u "$work/expected" "$work/seen"
  launcher=$work/fs/usr/share/applications/fr.ateliermaladies.maladies.desktop
  grep -qx 'Exec=/usr/bin/maladies --fenetre-console' "$launcher" ||
    fail "$(grep '^Exec=' "$launcher")"
  grep -qx 'Path=/usr/share/maladies' "$launcher" || fail "$(grep '^Path=' "$launcher")"
  [ "$(dpkg-deb -f "$deb" Package)" = maladies ] || fail "the package is not named maladies"
  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation2 qt6-translations-l10n \
    libqt6svg6; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" ||
      fail "Depends lacks $package: $depends"
  done
  # A new version starts with its entry in the changelog.
  version=$(dpkg-deb -f "$deb" Version)
  latest=$(gzip -dc "$work/fs/usr/share/doc/maladies/changelog.gz" | head -n 1)
  [ "$latest" = "${latest#maladies ($version) }" ] && fail "the changelog starts with: $latest"
  # The launcher shows the console in a window of its own: no terminal is needed.
  recommends=$(dpkg-deb -f "$deb" Recommends)
  [ -z "$recommends" ] || fail "Recommends: $recommends"
  ;;
lintian)
  lintian --pedantic --display-info --display-experimental --fail-on error,warning \
    "$deb" >"$work/tags" 2>"$work/errors" || {
    cat "$work/tags" "$work/errors"
    fail "lintian finds errors or warnings"
  }
  cat "$work/tags"
  for tag in $(sed -n 's/^[IPX]: [^ ]*: \([^ ]*\).*$/\1/p' "$work/tags" | sort -u); do
    grep -qF "\`$tag\`" "$notes" || fail "$tag is not named in $notes"
  done
  ;;
*)
  echo "unknown check: $check" >&2
  exit 2
  ;;
esac
