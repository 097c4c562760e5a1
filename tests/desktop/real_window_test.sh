#!/bin/sh
# The built program in the X server that x_server.sh gives it, driven from outside as a user
# drives it: clicks at the controls' places on the screen, menu items, keys; its console read from
# a file.
#   x_server.sh real_window_test.sh MALADIES TRANSCRIPT CLOSE_WINDOW SHIPPED_BASE LAUNCHER CASE
# road: the typical road on the shipped base, checked step by step against the core's own
# console; base-LOCALE: --base reads a file outside the current folder whose name holds the byte
# 0xE9, under that locale; missing-base: --base on a missing file is said at start and the window
# still opens; close: closing the window before anything is loaded ends the process; desktop: the
# window carries its icon and the class that the launcher LAUNCHER expects.
set -eu
maladies=$1
transcript=$2
close_window=$3
shipped_base=$4
launcher=$5
case=$6

work=$(mktemp -d)
program=
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ ! -s "$work/stderr" ] || { echo "--- the program's standard error:"; cat "$work/stderr"; }
  exit 1
}

# Every wait is bounded: a step that does not happen fails within ten seconds.
wait_for() {
  description=$1
  shift
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || fail "$description"
    sleep 0.05
  done
}

[ -n "${DISPLAY:-}" ] || fail "no X server: run this under tests/x_server.sh"
export QT_QPA_PLATFORM=xcb

mkdir "$work/run"
start() {
  (cd "$work/run" && exec "$maladies" "$@" >"$work/console" 2>"$work/stderr") &
  program=$!
  wait_for "no window \"Expert\" appeared" find_window
  geometry=$(xdotool getwindowgeometry --shell "$window")
  echo "$geometry" | grep -qx 'X=205' && echo "$geometry" | grep -qx 'Y=121' &&
    echo "$geometry" | grep -qx 'WIDTH=544' && echo "$geometry" | grep -qx 'HEIGHT=371' ||
    fail "the window stands at $(echo "$geometry" | tr '\n' ' ')"
}
find_window() {
  window=$(xdotool search --onlyvisible --name '^Expert$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# Screen points at the middle of each control: the window's outer bounds start at 205,121 and
# under Xvfb, with no window manager, there is no frame around it.
click() { xdotool mousemove "$1" "$2" click 1; }
# Panel2 16,56 + Button1 152,8 193x17.
initialisation() { click 469 193; }
recherche_par_nom() { click 465 216; }  # Panel2 + Button4 168,32 153x15
nombre_maladies() { click 465 265; }  # Panel2 + Button9 168,80 153x17
donnee() { click 469 419; }  # Panel3 96,160 + Donnee 8,128 321x21
suivante() { click 693 417; }  # suivante 448,264 81x65
# The popup menus open at the screen point 500,320; their items are about 20 pixels high.
first_item() { click 540 331; }
second_item() { click 540 352; }

popup_open() {
  for id in $(xdotool search --onlyvisible --class maladies 2>/dev/null); do
    [ "$id" != "$window" ] || continue
    geometry=$(xdotool getwindowgeometry --shell "$id")
    echo "$geometry" | grep -qx 'X=500' && echo "$geometry" | grep -qx 'Y=320' && return 0
  done
  return 1
}
popup_closed() { ! popup_open; }

console_is() { cmp -s "$work/console" "$1"; }
# Waits for the console to hold exactly what the core wrote after the same step.
expect_console() {
  step=$1
  description=$2
  tries=0
  until console_is "$work/expected/$step"; do
    tries=$((tries + 1))
    if [ "$tries" -ge 100 ]; then
      echo "--- expected (end):"; tail -c 400 "$work/expected/$step" | cat -A | tail -n 12
      echo "--- seen (end):"; tail -c 400 "$work/console" | cat -A | tail -n 12
      fail "after $description, the console is not the core's ($(wc -c <"$work/console") bytes" \
        "for $(wc -c <"$work/expected/$step"))"
    fi
    sleep 0.05
  done
}

# An ended child stays a zombie until waited for, and a zombie still takes signals.
program_ended() {
  state=$(ps -o stat= -p "$program" 2>/dev/null) || return 0
  case $state in Z*) return 0 ;; *) return 1 ;; esac
}
# One close request, as a window manager's close button sends it; a loaded machine may take a few
# seconds to end the process, so the wait allows ten.
close_and_expect_the_end() {
  "$close_window" "$window" || fail "could not ask the window to close"
  tries=0
  while ! program_ended && [ "$tries" -lt 200 ]; do
    tries=$((tries + 1))
    sleep 0.05
  done
  program_ended || fail "the process goes on after its window was closed"
  status=0
  wait "$program" || status=$?
  program=
  [ "$status" = 0 ] || fail "the process ended with status $status"
  ! grep -q 'connexion' "$work/stderr" || fail "a close was taken for a lost display"
}

case $case in
road)
  cp "$shipped_base" "$work/run/enr_mal_0.txt"
  mkdir "$work/expected"
  "$transcript" road "$shipped_base" "$work/expected"
  start
  initialisation
  expect_console 1 "Initialisation"
  recherche_par_nom
  wait_for "Recherche par nom did not open its menu at 500,320" popup_open
  first_item
  wait_for "the menu stayed open after an item was chosen" popup_closed
  expect_console 2 "Définition du nom"
  # The field starts with the text "Donnee": select it, type over it, then Tab to
  # "Valeur choisie" and press it with Return.
  donnee
  xdotool key ctrl+a
  xdotool type GRI
  xdotool key Tab Return
  expect_console 3 "typing GRI and Return on Valeur choisie"
  recherche_par_nom
  wait_for "Recherche par nom did not open its menu at 500,320" popup_open
  second_item
  expect_console 4 "Recherche"
  suivante
  expect_console 5 "the first suivante"
  suivante
  expect_console 6 "the second suivante"
  nombre_maladies
  expect_console 7 "Nombre maladies"
  close_and_expect_the_end
  ;;
base-*)
  mkdir "$work/other"
  name=$(printf 'lat\351.txt')
  cp "$shipped_base" "$work/other/$name"
  mkdir "$work/expected"
  "$transcript" road "$shipped_base" "$work/expected"
  export LC_ALL="${case#base-}"
  start --base "../other/$name"
  initialisation
  expect_console 1 "Initialisation with --base"
  ! grep -q '^maladies: la base' "$work/stderr" || fail "the base was said not to open"
  close_and_expect_the_end
  ;;
missing-base)
  start --base "$work/none.txt"
  line="maladies: la base « $work/none.txt » ne peut pas être ouverte : fichier introuvable."
  grep -qxF "$line" "$work/stderr" || fail "standard error does not say: $line"
  close_and_expect_the_end
  ;;
desktop)
  start
  # The desktop matches the window to its launcher by the class, and shows the window's icon.
  class=$(sed -n 's/^StartupWMClass=//p' "$launcher")
  [ -n "$class" ] || fail "the launcher names no StartupWMClass"
  xprop -id "$window" WM_CLASS | grep -qxF "WM_CLASS(STRING) = \"$class\", \"$class\"" ||
    fail "the window's class is not $class: $(xprop -id "$window" WM_CLASS)"
  icons=$(xprop -id "$window" _NET_WM_ICON | grep -c 'Icon ([1-9][0-9]* x [1-9][0-9]*)') ||
    fail "the window carries no icon: $(xprop -id "$window" _NET_WM_ICON | head -n 1)"
  close_and_expect_the_end
  ;;
close)
  start
  close_and_expect_the_end
  [ ! -s "$work/console" ] || fail "the console holds: $(cat "$work/console")"
  ;;
*)
  echo "unknown case: $case" >&2
  exit 2
  ;;
esac
