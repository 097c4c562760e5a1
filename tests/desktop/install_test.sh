#!/bin/sh
# Makes a prefix outside the PATH for make install, then checks one side of what make install put
# there, or what make uninstall left:
#   install_test.sh PREFIX prepare|files|desktop-entry|launch|metainfo|uninstalled
#   install_test.sh PREFIX staged MAKE...
# prepare: the prefix made anew, holding a few files of other programs, some in the folders that
# the install uses; uninstalled: only those files are left, and the program's own folders are gone.
# launch starts the entry's windows, in an X server of its own (tests/x_server.sh). staged: MAKE
# install then MAKE uninstall, both with DESTDIR, put the files under DESTDIR and take them away
# again, and leave the install in PREFIX as it was.
set -eu
if [ "$2" = launch ] && [ -z "${INSTALL_TEST_X_SERVER:-}" ]; then
  export INSTALL_TEST_X_SERVER=1
  exec "$(dirname "$0")/../x_server.sh" sh "$0" "$@"
fi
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
# The program's own folders, which make uninstall removes.
own_folders() {
  cat <<'FOLDERS'
lib/maladies
share/doc/maladies
share/maladies
FOLDERS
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
  # Its console in a window of its own: no terminal.
  grep -qx 'Terminal=false' "$launcher" || fail "$(grep '^Terminal=' "$launcher")"
  # The program by its full name, quoted for the space in the prefix; the base's folder as is.
  grep -qxF "Exec=\"$prefix/bin/maladies\" --fenetre-console" "$launcher" ||
    fail "$(grep '^Exec=' "$launcher")"
  grep -qxF "Path=$prefix/share/maladies" "$launcher" || fail "$(grep '^Path=' "$launcher")"
  # desktop-file-validate does not look for the icon: a menu shows none for a name that no
  # installed file carries.
  [ -n "$(icon_file "$launcher" "$prefix/share")" ] ||
    fail "no installed icon file for $(grep '^Icon=' "$launcher")"
  ;;
launch)
  # Launched as a desktop launches it, through GLib, with no terminal anywhere: the PATH holds an
  # empty folder. Both windows must come, from the program itself started in the base's folder.
  mkdir "$work/bin"
  env -i HOME="$work" PATH="$work/bin" DISPLAY="$DISPLAY" /usr/bin/gio launch "$launcher" ||
    fail "gio launch failed"
  shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
  tries=0
  until expert=$(shown '^Expert$') && [ -n "$expert" ] && console=$(shown '^Console') &&
    [ -n "$console" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || fail "the windows did not both come (Expert: ${expert:-none}," \
      "console: ${console:-none})"
    sleep 0.05
  done
  name=$(xdotool getwindowname "$console")
  [ "$name" = "Console — maladies" ] || fail "the console window is named $name"
  program=$(xdotool getwindowpid "$expert")
  [ "$(xdotool getwindowpid "$console")" = "$program" ] || fail "the windows are not one program's"
  command=$(tr '\0' ' ' <"/proc/$program/cmdline")
  [ "$command" = "$prefix/bin/maladies --fenetre-console " ] || fail "it ran: $command"
  folder=$(readlink "/proc/$program/cwd")
  [ "$folder" = "$prefix/share/maladies" ] || fail "it ran in $folder"
  # As a session's end asks it: the program goes, and its windows with it.
  kill -TERM "$program"
  tries=0
  while [ -d "/proc/$program" ] && ! grep -q '^State:.*Z' "/proc/$program/status" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || fail "the program goes on after SIGTERM"
    sleep 0.05
  done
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
  for folder in $(own_folders); do
    [ ! -e "$prefix/$folder" ] || fail "$folder is still there"
  done
  ;;
staged)
  # The install in the prefix, by then made and checked, is what a staged uninstall must leave.
  shift 2
  stage=$work/stage
  { installed_files && others; } | LC_ALL=C sort >"$work/expected"
  files_under "$prefix" >"$work/before"
  diff -u "$work/expected" "$work/before"
  "$@" install "DESTDIR=$stage" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "make install DESTDIR failed"; }
  installed_files >"$work/expected-staged"
  files_under "$stage$prefix" >"$work/seen"
  diff -u "$work/expected-staged" "$work/seen"
  [ "$(files_under "$stage" | wc -l)" = "$(wc -l <"$work/seen")" ] ||
    fail "files outside the prefix in the stage: $(files_under "$stage")"
  "$@" uninstall "DESTDIR=$stage" || fail "make uninstall DESTDIR failed"
  files_under "$stage" >"$work/left"
  [ ! -s "$work/left" ] || fail "make uninstall left in the stage: $(cat "$work/left")"
  for folder in $(own_folders); do
    [ ! -e "$stage$prefix/$folder" ] || fail "$folder is still in the stage"
  done
  files_under "$prefix" >"$work/after"
  diff -u "$work/before" "$work/after" || fail "make uninstall DESTDIR took files from the prefix"
  ;;
*)
  echo "unknown check: $check" >&2
  exit 2
  ;;
esac
