#!/usr/bin/env bash
# The built program, started as a user starts it, its standard output on a pipe, closed, on a
# pipe whose reader goes, is slow or never reads, and on a file system that fills; driven with
# xdotool inside the X server that x_server.sh gives it, and ended every way it can be: a close,
# signals, its window destroyed, its display lost. Every wait is bounded.
#   standard_output_test.sh MALADIES DATA_FILE TRANSCRIPT CLOSE_WINDOW CASE
# CASE: pipe, closed, reader_gone, terminate, never_read, full_disk, second_signal,
# window_destroyed, console_window_destroyed, display_lost, display_killed or display_lost_then_signal.
set -euo pipefail
maladies=$1
base=$2
transcript=$3
close_window=$4
case=$5
work=$(mktemp -d)
pid=
others=()
cleanup() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  for other in "${others[@]}"; do kill "$other" 2>/dev/null || true; done
  if mountpoint -q "$work/small" 2>/dev/null; then umount -l "$work/small"; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp "$base" "$work/enr_mal_0.txt"
cd "$work"
# The notices of the console are French, in the locale's encoding.
export LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $*" >&2
  [ ! -s "$work/stderr" ] || { echo "--- the program's standard error:" >&2; cat "$work/stderr" >&2; }
  exit 1
}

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

# Waits, for at most $1 seconds, until the command given after it succeeds.
within() {
  local tries=$(($1 * 20))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}

# An ended child stays a zombie until waited for, and a zombie still takes signals.
ended() {
  local state
  state=$(ps -o stat= -p "$pid" 2>/dev/null) || return 0
  case $state in Z*) return 0 ;; *) return 1 ;; esac
}
# Sets status to the one the program ended with, once it has ended. In this shell, never in a
# command substitution: a subshell cannot wait for its parent's child, and reports a status of
# its own (-1, 127) whenever this shell has reaped the child after forking it.
wait_for_status() {
  status=0
  wait "$pid" || status=$?
  pid=
}

# The window's outer bounds are 205,121; under Xvfb there is no frame. Centres of the buttons:
initialise() { xdotool mousemove 469 193 click 1; }
author() { xdotool mousemove 277 149 click 1; }
count() { xdotool mousemove 465 241 click 1; }  # Nombre d'actions maladies

size_of() { stat -c %s "$1"; }
at_least() { [ "$(size_of "$1")" -ge "$2" ]; }

# Clicks Initialisation, then waits until the check that follows holds.
initialise_until() {
  initialise
  within 10 "$@" || fail "Initialisation wrote nothing"
}

# The box of "Auteur" opens, and with it the proof that the event loop goes on; once it is up,
# the window takes no further click.
author_answers() {
  for _ in $(seq 5); do
    if ended; then
      wait_for_status
      fail "the program ended with status $status"
    fi
    author
    within 2 xdotool search --onlyvisible --name '^ $' >/dev/null 2>&1 && return
  done
  fail "the window does not answer"
}

# What the core writes for Initialisation, then for each count after it.
expected() {
  mkdir -p "$work/expected"
  "$transcript" counts "$work/enr_mal_0.txt" "$work/expected" || fail "no transcript"
}

# A reader that takes about 2 MB a second, at most 64 KiB a read, into the file $1.
slow_reader() {
  : >"$1"
  while dd bs=65536 count=1 status=none >"$work/block" && [ -s "$work/block" ]; do
    cat "$work/block" >>"$1"
    sleep 0.03
  done
}

# The console's notices among what Qt may say on standard error.
notices() { grep '^maladies: console' stderr || true; }

# A reader at 2 MB/s far behind a long count on a base eight times the shipped one: the program
# is started, initialised, and made to count twice, the second count's end still on its way.
# The program's options are the arguments.
behind_a_long_count() {
  for _ in 1 2 3 4 5 6 7 8; do cat "$base"; done >enr_mal_0.txt
  expected
  mkfifo console
  slow_reader received <console &
  others+=($!)
  "$maladies" "$@" >console 2>stderr &
  pid=$!
  placed
  initialise_until at_least received "$(size_of expected/1)"
  count
  # The count has run once its output flows.
  within 20 at_least received $(($(size_of expected/1) + 200000)) || fail "the count wrote nothing"
}
# Once the program has ended with the status $1: the reader got the console of whole commands,
# byte for byte.
ended_with_whole_commands() {
  within 60 ended || fail "the program goes on"
  wait_for_status
  [ "$status" = "$1" ] || fail "the program ended with status $status"
  wait "${others[0]}" || true
  cmp -s received expected/2 || cmp -s received expected/3 ||
    fail "the reader got $(size_of received) bytes, not the console of whole commands" \
      "($(size_of expected/2) or $(size_of expected/3)); they end with:" \
      "$(tail -c 40 received | od -c | tail -3)"
}
# A pipe that nobody reads, held open, behind a count: what the pipe does not hold waits.
never_read_after_a_count() {
  mkfifo console
  sleep 1000 <console &
  others+=($!)
  "$maladies" >console 2>stderr &
  pid=$!
  placed
  initialise_until wrote_at_least 1
  count
  within 20 wrote_at_least 65536 || fail "the count wrote nothing"
}
# What the pipe took, as the kernel counts it.
wrote_at_least() { [ "$(awk '/^wchar:/ {print $2}' "/proc/$pid/io")" -ge "$1" ]; }

case $case in
pipe)
  # The console of the initialisation reaches the reader, byte for byte.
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
  ;;
closed)
  # The first command must not write into whatever took descriptor 1 (the X connection), and
  # the window must go on answering.
  "$maladies" >&- &
  pid=$!
  placed
  [ "$(readlink "/proc/$pid/fd/1")" = /dev/null ] || fail "descriptor 1 is $(readlink "/proc/$pid/fd/1")"
  initialise
  author_answers
  ;;
reader_gone)
  # The reader goes; the next command's output has nowhere to go, and the program goes on.
  mkfifo console
  "$maladies" >console 2>stderr &
  pid=$!
  exec 3<console
  placed
  for _ in 1 2 3; do
    initialise
    timeout 3 head -c 10 <&3 >/dev/null && break
  done
  exec 3<&-
  initialise
  author_answers
  [ "$(notices)" = 'maladies: console : le lecteur est parti ; la suite est perdue' ] ||
    fail "not said once that the reader went"
  # What it missed is counted at the end, and the status says that bytes were lost.
  xdotool key Return
  "$close_window" "$(window '^Expert$')" || fail "could not ask the window to close"
  within 15 ended || fail "the program goes on 15 s after its window was closed"
  wait_for_status
  [ "$status" = 1 ] || fail "the program ended with status $status"
  notices | tail -1 | grep -Eqx "maladies: console : [0-9]+ octets n'ont pas été écrits" ||
    fail "nothing said of the bytes not written"
  ;;
terminate)
  # SIGTERM while a slow reader is far behind a long count: the queue is written out, the
  # reader gets whole commands, and the status is 128 + 15.
  behind_a_long_count
  count
  sleep 0.05
  kill -TERM "$pid"
  ended_with_whole_commands 143
  ;;
second_signal)
  # A second SIGTERM while the console waits for a reader that takes nothing: the wait goes on
  # with a second's patience, not ten, says what was not written, and the status stays 143.
  never_read_after_a_count
  kill -TERM "$pid"
  sleep 1
  ! ended || fail "the first signal ended the program without letting the console drain"
  kill -TERM "$pid"
  within 5 ended || fail "the program goes on 5 s after a second signal"
  wait_for_status
  [ "$status" = 143 ] || fail "the program ended with status $status"
  notices | grep -Eqx "maladies: console : le lecteur n'a rien pris depuis 1 s ; [0-9]+ octets n'ont pas été écrits" ||
    fail "nothing said of the bytes not written"
  ;;
window_destroyed)
  # The window destroyed from outside, as xdotool windowclose does: a close, whose console is
  # written out whole for the reader far behind.
  behind_a_long_count
  xdotool windowclose "$(window '^Expert$')"
  ended_with_whole_commands 0
  ;;
console_window_destroyed)
  # The same of the console window, with "Expert" beside it: closing either closes the program.
  behind_a_long_count --fenetre-console
  xdotool windowclose "$(window '^Console')"
  ended_with_whole_commands 0
  ;;
display_lost | display_killed)
  # The X server ends, or kills the program's connection as xkill does: Qt ends the process
  # with 1, and the console is written out first for the reader far behind; one line says why.
  behind_a_long_count
  if [ "$case" = display_lost ]; then
    kill -TERM "$(pgrep -P "$PPID" -x Xvfb)" || fail "no X server to end"
  else
    xkill -id "$(window '^Expert$')" >/dev/null || fail "xkill failed"
  fi
  ended_with_whole_commands 1
  grep -qx "maladies: la connexion à l'écran est perdue" stderr ||
    fail "nothing said of the lost display"
  ;;
display_lost_then_signal)
  # The X server ends while a reader takes nothing: the console waits for it as at any end, and
  # a signal then hurries that wait as it does after a close.
  never_read_after_a_count
  kill -TERM "$(pgrep -P "$PPID" -x Xvfb)" || fail "no X server to end"
  within 5 grep -q 'connexion' stderr || fail "nothing said of the lost display"
  sleep 1
  ! ended || fail "the lost display ended the program without letting the console drain"
  kill -TERM "$pid"
  within 5 ended || fail "the program goes on 5 s after a signal"
  wait_for_status
  [ "$status" = 1 ] || fail "the program ended with status $status"
  notices | grep -Eqx "maladies: console : le lecteur n'a rien pris depuis 1 s ; [0-9]+ octets n'ont pas été écrits" ||
    fail "nothing said of the bytes not written"
  ;;
never_read)
  # A reader that holds the pipe open and never reads: once the window is closed, the program
  # gives up on it within the bound, says what was not written, and ends with 1.
  never_read_after_a_count
  start=$(date +%s%N)
  "$close_window" "$(window '^Expert$')" || fail "could not ask the window to close"
  within 15 ended || fail "the program goes on 15 s after its window was closed"
  took=$((($(date +%s%N) - start) / 1000000))
  wait_for_status
  [ "$status" = 1 ] || fail "the program ended with status $status"
  notices | grep -Eqx "maladies: console : le lecteur n'a rien pris depuis 10 s ; [0-9]+ octets n'ont pas été écrits" ||
    fail "nothing said of the bytes not written"
  echo "ended ${took} ms after the close"
  ;;
full_disk)
  # A file system with 24 KiB free: the count fills it; once space returns, the next command
  # writes what waited, and the file is the core's console whole. Said once, and so is the
  # recovery.
  mkdir small
  mount -t tmpfs -o size=64k tmpfs small 2>/dev/null || { echo "no tmpfs can be mounted here"; exit 77; }
  # Space comes back by growing the file system, which some namespaces refuse (a build chroot's).
  mount -o remount,size=64k small 2>/dev/null || { echo "no tmpfs can be resized here"; exit 77; }
  head -c 40960 /dev/zero >small/filler
  expected
  "$maladies" >small/console 2>stderr &
  pid=$!
  placed
  initialise_until at_least small/console "$(size_of expected/1)"
  count
  within 10 grep -q 'plus de place' stderr || fail "nothing said of the full disk"
  rm small/filler
  mount -o remount,size=4m small
  author_answers
  xdotool key Return
  within 10 cmp -s small/console expected/2 ||
    fail "the console holds $(size_of small/console) bytes, not the core's $(size_of expected/2)"
  [ "$(notices)" = "maladies: console : plus de place sur le disque ; la suite attend la prochaine commande
maladies: console : l'écriture a repris" ] || fail "not said once each"
  ;;
*)
  echo "unknown case: $case" >&2
  exit 2
  ;;
esac
echo "standard output test passed: $case"
