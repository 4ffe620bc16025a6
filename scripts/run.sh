#!/usr/bin/env bash
# Builds Zerlith and starts it. Without a display it starts one (Xvfb, with openbox for the
# window frames), saves a screenshot of the window to docs/screenshot.png and runs until the
# program ends. ZERLITH_BUILD_DIR names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ZERLITH_BUILD_DIR:-build}"
bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZERLITH_WERROR=ON -DZERLITH_SANITIZE= -DZERLITH_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zerlith

program="$build/src/shell/zerlith"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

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

QT_QPA_PLATFORM=xcb "$program" &
program_pid=$!
pids+=($program_pid)
window=$(xdotool search --sync --onlyvisible --pid "$program_pid" --name 'ZerlithV3\.1' | head -n 1)
# The pointer off the window, so that no balloon tip covers a control; then a moment for the
# manager's frame.
xdotool mousemove 0 0
sleep 2
# The window with the manager's frame around it: the client window's parent.
frame=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ { print $4 }')
mkdir -p docs
import -window "$frame" docs/screenshot.png
echo "Screenshot saved to $PWD/docs/screenshot.png"
wait "$program_pid"
