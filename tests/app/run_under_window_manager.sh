#!/bin/sh
# Runs a test program on an X server of its own, a shop's screen with the openbox window manager, so that its
# windows come up framed as on a shop's desk; both are stopped when it ends.
# Usage: run_under_window_manager.sh WIDTHxHEIGHT program [argument...]
set -eu
screen=$1
shift
scratch=$(mktemp -d)
server=
wm=
stop() {
  for pid in $wm $server; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 1' HUP INT TERM
# The server takes the first free display and names it once it accepts clients; a server that fails closes the
# pipe unnamed.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/server.log" &
server=$!
display=
read -r display <"$scratch/display" || true
if [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/server.log" >&2
  exit 1
fi
export DISPLAY=":$display"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager names itself on the root window once it has taken over the screen; the bound only ends a
# start that failed.
polls=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not start" >&2
    exit 1
  fi
  polls=$((polls + 1))
  if [ "$polls" -gt 1200 ]; then
    echo "openbox did not take over the screen" >&2
    exit 1
  fi
  sleep 0.1
done
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
