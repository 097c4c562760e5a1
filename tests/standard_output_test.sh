#!/usr/bin/env bash
# The built program, started as a user starts it, with its standard output on a pipe and then
# closed; driven with xdotool inside the X server that x_server.sh gives it.
#   standard_output_test.sh MALADIES DATA_FILE
set -euo pipefail
maladies=$1
base=$2
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$base" "$work/enr_mal_0.txt"
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits, within a bound, for a visible window of that name; prints its id.
window() {
  for _ in $(seq 100); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  fail "no window named '$1'"
}

# Waits for the main window to stand at its place, where the clicks below aim.
placed() {
  id=$(window '^Expert$')
  for _ in $(seq 100); do
    xdotool getwindowgeometry --shell "$id" | grep -qx 'X=205' && return
    sleep 0.1
  done
  fail "the window never stood at 205,121"
}

# The window's outer bounds are 205,121; under Xvfb there is no frame. Centres of the buttons:
initialise() { xdotool mousemove 469 193 click 1; }
author() { xdotool mousemove 277 149 click 1; }

# 1. On a pipe: the console of the initialisation reaches the reader, byte for byte.
mkfifo console
"$maladies" >console &
pid=$!
exec 3<console
placed
expected=$'0\n0\n0\n\nLe programme est initialise\nLes maladies sont enregistrees\n'
got=
for _ in 1 2 3; do  # a click that came before the window took input is tried again
  initialise
  got=$(timeout 3 head -c ${#expected} <&3) && break
done
[ "$got"$'\n' = "$expected" ] || fail "console on a pipe: '$got'"
kill "$pid"
wait "$pid" 2>/dev/null || true
exec 3<&-

# 2. Closed: the first command must not write into whatever took descriptor 1 (the X
# connection), and the window must go on answering.
"$maladies" >&- &
pid=$!
placed
[ "$(readlink "/proc/$pid/fd/1")" = /dev/null ] || fail "descriptor 1 is $(readlink "/proc/$pid/fd/1")"
initialise
# The box of "Auteur" opens: the event loop goes on. A click that came before the window took
# input is tried again; once the box is up, the window takes no further click.
for _ in $(seq 5); do
  author
  for _ in $(seq 20); do
    xdotool search --onlyvisible --name '^ $' >/dev/null 2>&1 && break 2
    sleep 0.1
  done
done
window '^ $' >/dev/null
kill -0 "$pid" || fail "the program ended"
echo "standard output test passed"
