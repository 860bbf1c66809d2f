#!/usr/bin/env bash
# Runs a test on the X server of $DISPLAY the way a desktop has it: a window
# manager (openbox) that frames, places and stacks the windows, and a tray
# host (trayer) in the bottom-right corner that reserves no strip of the
# screen. What is not installed is left out; the test says what it misses.
set -u
pids=()
if command -v openbox >/dev/null; then
  openbox --sm-disable >"${TAVO_TEST_SCRATCH:-/tmp}/openbox.log" 2>&1 &
  pids+=($!)
  # Until the window manager announces itself on the root window.
  for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
    sleep 0.1
  done
fi
if command -v trayer >/dev/null; then
  trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
    --SetPartialStrut false --expand false >"${TAVO_TEST_SCRATCH:-/tmp}/trayer.log" 2>&1 &
  pids+=($!)
fi
status=0
"$@" || status=$?
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
exit $status
