#!/usr/bin/env bash
# Starts a program on a display of its own (Xvfb, with openbox for the window frames), saves a
# screenshot of its main window with the frame and runs until the program ends. Used by run.sh
# and windows.sh run when there is no display.
#   usage: screenshot_on_virtual_display.sh screenshot.png command [argument...]
set -euo pipefail
screenshot="$1"
shift

# The first display number without a lock file or socket.
number=99
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
  number=$((number + 1))
done
export DISPLAY=":$number"
echo "No display: starting Xvfb on $DISPLAY"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break || sleep 0.1
done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$@" &
program_pid=$!
pids+=($program_pid)
# By its title: the display is this script's alone, and a program under Wine is not the
# process started here.
window=$(xdotool search --sync --onlyvisible --name 'ZerlithV3\.1' | head -n 1)
# The pointer off the window, so that no balloon tip covers a control; then a moment for the
# manager's frame.
xdotool mousemove 0 0
sleep 2
# The window with the manager's frame around it: the client window's parent.
frame=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ { print $4 }')
mkdir -p "$(dirname "$screenshot")"
import -window "$frame" "$screenshot"
echo "Screenshot saved to $screenshot"
wait "$program_pid"
