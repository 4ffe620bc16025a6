#!/usr/bin/env bash
# Starts the Windows program under Wine on a display of its own (Xvfb with openbox for the
# window frames), saves a screenshot of its window and runs until the program ends, as run.sh
# does for the Linux build.   usage: windows_screenshot.sh program.exe screenshot.png
set -euo pipefail
cd "$(dirname "$0")/.."
program="$1"
screenshot="$2"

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

scripts/wine_run.sh "$program" &
program_pid=$!
pids+=($program_pid)
window=$(xdotool search --sync --onlyvisible --name 'ZerlithV3\.1' | head -n 1)
# The pointer off the window, so that no balloon tip covers a control; then a moment for the
# manager's frame.
xdotool mousemove 0 0
sleep 2
frame=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ { print $4 }')
mkdir -p "$(dirname "$screenshot")"
import -window "$frame" "$screenshot"
echo "Screenshot saved to $PWD/$screenshot"
wait "$program_pid"
