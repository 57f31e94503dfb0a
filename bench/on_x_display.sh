#!/bin/sh
# Runs a window benchmark on an X display of its own: Xvfb with a window
# manager, through Qt's X platform, so that each paint reaches an X server as
# it does on a shop's screen. Exits 77 (the test is skipped) where no X
# server can start.
set -u
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "no X server here (xvfb-run, Xvfb: scripts/install-deps.sh installs them): skipped"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" sh -c '
  if command -v openbox >/dev/null 2>&1; then
    openbox >/dev/null 2>&1 &
    sleep 1
  fi
  QT_QPA_PLATFORM=xcb "$@"
' on_x_display "$@"
