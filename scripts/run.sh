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

exec bash scripts/screenshot_on_virtual_display.sh "$PWD/docs/screenshot.png" \
  env QT_QPA_PLATFORM=xcb "$program"
