#!/bin/sh
# Makes a prefix outside the PATH for make install, then checks one side of what make install put
# there, or what make uninstall left:
#   install_test.sh PREFIX prepare|files|desktop-entry|launch|metainfo|uninstalled
# prepare: the prefix made anew, holding a few files of other programs, some in the folders that
# the install uses; uninstalled: only those files are left, and the program's own folders are gone.
set -eu
prefix=$1
check=$2
. "$(dirname "$0")/installed_files.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
launcher=$prefix/share/applications/fr.ateliermaladies.maladies.desktop
fail() { echo "FAIL: $*"; exit 1; }
others() {
  LC_ALL=C sort <<'FILES'
bin/other-program
share/applications/other-program.desktop
share/doc/other-program/README
FILES
}

case $check in
prepare)
  rm -rf "$prefix"
  others | while IFS= read -r file; do
    mkdir -p "$prefix/${file%/*}"
    echo "$file" >"$prefix/$file"
  done
  ;;
files)
  { installed_files && others; } | LC_ALL=C sort >"$work/expected"
  files_under "$prefix" >"$work/seen"
  diff -u "$work/expected" "$work/seen"
  cmp "$prefix/share/maladies/enr_mal_0.txt" "$(dirname "$0")/../../data/enr_mal_0.txt"
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/maladies" --version)
  [ "$version" = "maladies $(sed -n 's/^.*<release version="\([^"]*\)".*$/\1/p' \
    "$prefix/share/metainfo/fr.ateliermaladies.maladies.metainfo.xml")" ] ||
    fail "--version says $version"
  # Installed stripped, without the compiler's notes.
  for program in "$prefix/bin/maladies" "$prefix/bin/maladies-check"; do
    sections=$(readelf --sections --wide "$program")
    for section in .symtab .debug_info .comment; do
      ! echo "$sections" | grep -qF " $section " || fail "$program keeps its $section section"
    done
  done
  ;;
desktop-entry)
  # Hints count too: they are what a menu shows wrongly.
  report=$(desktop-file-validate "$launcher" 2>&1) || fail "$report"
  [ -z "$report" ] || fail "$report"
  grep -qx 'Terminal=true' "$launcher" || fail "the launcher opens no terminal"
  # The program by its full name, quoted for the space in the prefix; the base's folder as is.
  grep -qxF "Exec=\"$prefix/bin/maladies\"" "$launcher" || fail "$(grep '^Exec=' "$launcher")"
  grep -qxF "Path=$prefix/share/maladies" "$launcher" || fail "$(grep '^Path=' "$launcher")"
  # desktop-file-validate does not look for the icon: a menu shows none for a name that no
  # installed file carries.
  [ -n "$(icon_file "$launcher" "$prefix/share")" ] ||
    fail "no installed icon file for $(grep '^Icon=' "$launcher")"
  ;;
launch)
  # Launched as a desktop launches it, through GLib, with a terminal that records where and how
  # it was asked to run the program, then runs it with --version: the program's folder is not on
  # the PATH, which holds the terminal alone.
  mkdir "$work/bin"
  cat >"$work/bin/xterm" <<EOF
#!/bin/sh
[ "\$1" = -e ] && shift
pwd >"$work/folder"
printf '%s\n' "\$@" >"$work/command"
"\$@" --version >"$work/version" 2>&1
EOF
  chmod +x "$work/bin/xterm"
  env -i HOME="$work" PATH="$work/bin" /usr/bin/gio launch "$launcher" || fail "gio launch failed"
  tries=0
  until [ -s "$work/version" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || fail "the terminal did not run the program"
    sleep 0.05
  done
  [ "$(cat "$work/command")" = "$prefix/bin/maladies" ] || fail "it ran: $(cat "$work/command")"
  [ "$(cat "$work/folder")" = "$prefix/share/maladies" ] || fail "it ran in $(cat "$work/folder")"
  grep -qx 'maladies [0-9.]*' "$work/version" || fail "the program said: $(cat "$work/version")"
  ;;
metainfo)
  # No network here: the addresses are checked for their form only.
  report=$(appstreamcli validate --no-net --pedantic \
    "$prefix/share/metainfo/fr.ateliermaladies.maladies.metainfo.xml" 2>&1) || fail "$report"
  if echo "$report" | grep -q '^[EWIP]:'; then fail "$report"; fi
  ;;
uninstalled)
  others >"$work/expected"
  files_under "$prefix" >"$work/seen"
  diff -u "$work/expected" "$work/seen"
  others | while IFS= read -r file; do
    [ "$(cat "$prefix/$file")" = "$file" ] || fail "$file was changed"
  done
  for folder in share/maladies share/doc/maladies; do
    [ ! -e "$prefix/$folder" ] || fail "$folder is still there"
  done
  ;;
*)
  echo "unknown check: $check" >&2
  exit 2
  ;;
esac
