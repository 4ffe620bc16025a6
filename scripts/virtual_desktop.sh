#!/usr/bin/env bash
# Sourced: a desktop of the script's own, as users have one: Xvfb on the first free display
# number with openbox managing its windows. Wine on a display without a window manager waits
# for one (about 2 s for each window shown), which would measure Wine rather than the program.
#   start_virtual_desktop   exports DISPLAY; the desktop ends when the script exits

start_virtual_desktop() {
  local number=99
  while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
  done
  export DISPLAY=":$number"
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  virtual_desktop_pids=($!)
  trap 'kill "${virtual_desktop_pids[@]}" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break || sleep 0.1
  done
  openbox >/dev/null 2>&1 &
  virtual_desktop_pids+=($!)
  # The manager is there once it has named itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break || sleep 0.1
  done
}
