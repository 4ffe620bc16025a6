#!/usr/bin/env bash
# Sourced: a desktop of the script's own, as users have one: Xvfb on a display number of its
# own with openbox managing its windows. Wine on a display without a window manager waits
# for one (about 2 s for each window shown), which would measure Wine rather than the program.
#   start_virtual_desktop   exports DISPLAY; the desktop ends when the script exits

start_virtual_desktop() {
  # Xvfb takes the first display number it can lock and writes it once it listens
  # (-displayfd): looking for a free number first and starting on it would race another
  # desktop started at the same moment, and one of the two would talk to the other's server.
  local number_file number=""
  number_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  virtual_desktop_pids=($!)
  trap 'kill "${virtual_desktop_pids[@]}" 2>/dev/null || true' EXIT
  for _ in $(seq 300); do
    number="$(tr -dc 0-9 <"$number_file")"
    [ -n "$number" ] && break
    kill -0 "${virtual_desktop_pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
  openbox >/dev/null 2>&1 &
  virtual_desktop_pids+=($!)
  # The manager is there once it has named itself on the root window.
  for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      break
    fi
    sleep 0.1
  done
}
