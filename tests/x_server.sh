#!/bin/sh
# Runs a command in an X server of its own: every test that needs one starts it here. Xvfb picks
# a free display number itself (-displayfd), so tests that start at the same time never race for
# one, as xvfb-run -a can. It listens on Linux's abstract socket alone, which clients try first:
# a socket file in the shared /tmp/.X11-unix can be removed under a running server by any process
# that cleans up there, and its clients could then no longer connect. It never resets: a server
# resets when its last client leaves and refuses whoever connects at that moment, and a test's
# tools (xdotool, the accessibility bus) come and go before the program connects.
#   x_server.sh COMMAND [ARGUMENT...]
set -eu
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb=$!
# The server ends before this script does: none outlives its test, still holding its display
# number and its lock while the next test looks for a free one.
trap 'kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -ge 200 ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
if [ "$status" != 0 ]; then
  kill -0 "$xvfb" 2>/dev/null || echo "The X server of display $DISPLAY had ended." >&2
  [ ! -s "$work/xvfb.log" ] || { echo "The X server said:" >&2; cat "$work/xvfb.log" >&2; }
fi
exit "$status"
