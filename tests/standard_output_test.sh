#!/usr/bin/env bash
# The built program, started as a user starts it, with its standard output on a pipe and then
# closed; driven with xdotool inside the X server that xvfb-run gives it.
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

# The window's outer bounds are 205,121; under Xvfb there is no frame. Centres of the buttons:
initialise() { xdotool mousemove 469 193 click 1; }
author() { xdotool mousemove 277 149 click 1; }

# 1. On a pipe: the console of the initialisation reaches the reader, byte for byte.
mkfifo console
"$maladies" >console &
pid=$!
exec 3<console
window '^Expert$' >/dev/null
initialise
expected=$'0\n0\n0\n\nLe programme est initialise\nLes maladies sont enregistrees\n'
got=$(timeout 5 head -c ${#expected} <&3) || fail "the console did not come: '$got'"
[ "$got"$'\n' = "$expected" ] || fail "console on a pipe: '$got'"
kill "$pid"
wait "$pid" 2>/dev/null || true
exec 3<&-

# 2. Closed: the first command must not write into whatever took descriptor 1 (the X
# connection), and the window must go on answering.
"$maladies" >&- &
pid=$!
window '^Expert$' >/dev/null
[ "$(readlink "/proc/$pid/fd/1")" = /dev/null ] || fail "descriptor 1 is $(readlink "/proc/$pid/fd/1")"
initialise
author
window '^ $' >/dev/null  # the box of "Auteur": the event loop goes on
kill -0 "$pid" || fail "the program ended"
echo "standard output test passed"
