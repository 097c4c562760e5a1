#!/bin/sh
# The built program with --fenetre-console where its console window's module cannot be found (a
# copy of the program in a folder, with a module beside it, which is no place the program loads
# one from): one line on standard error says so, and the window "Expert" opens all the same,
# alone, with the console on standard output.
#   x_server.sh console_window_missing_test.sh MALADIES MODULE
set -eu
work=$(mktemp -d)
program=
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
export QT_QPA_PLATFORM=xcb
cp "$1" "$work/maladies"
cp "$2" "$work/"
(cd "$work" && exec ./maladies --fenetre-console >"$work/console" 2>"$work/stderr") &
program=$!
# Every wait is bounded: ten seconds.
tries=0
until xdotool search --onlyvisible --name '^Expert$' >/dev/null 2>&1; do
  tries=$((tries + 1))
  [ "$tries" -lt 200 ] || fail "no window \"Expert\" came; standard error: $(cat "$work/stderr")"
  sleep 0.05
done
line="maladies: la fenêtre de la console ne s'ouvre pas (maladies-console-window.so introuvable)"
line="$line ; la console reste la sortie standard."
grep -qxF "$line" "$work/stderr" || fail "standard error says: $(cat "$work/stderr")"
! xdotool search --name '^Console' >/dev/null 2>&1 || fail "a console window came"
