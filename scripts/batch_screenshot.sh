#!/usr/bin/env bash
# Shows a batch run: builds Zerlith, installs it with a domain list of three domains in a
# temporary folder, answers its lookups from a loopback server, presses 多行按钮 on a virtual
# display (Xvfb, openbox) and saves the window after the run to docs/batch-run.png.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZERLITH_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" --target zerlith zerlith_loopback_services

work=$(mktemp -d)
pids=()
cleanup() {
  # The program first, then its display.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/app/data"
cp build/src/shell/zerlith "$work/app/zerlith"
printf 'a.com\r\nb.net\r\nc.org' >"$work/app/data/url.txt"

build/tests/support/zerlith_loopback_services a.com b.net c.org >"$work/proxy" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/proxy" ] && break || sleep 0.1; done

number=99
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
  number=$((number + 1))
done
export DISPLAY=":$number"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break || sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

env -u https_proxy -u all_proxy -u no_proxy http_proxy="$(cat "$work/proxy")" \
  QT_QPA_PLATFORM=xcb "$work/app/zerlith" &
program=$!
pids+=($program)
window=$(xdotool search --sync --onlyvisible --pid "$program" | head -n 1)
sleep 1
# 多行按钮, in client coordinates: 分组框3 at (183, 0), the button at (3, 351), 179 x 30.
xdotool mousemove --window "$window" 275 366 click 1
for _ in $(seq 600); do
  grep -q "$(printf '\xb4\xf2\xcd\xea\xca\xd5\xb9\xa4')" "$work/app/data/pr2.txt" 2>/dev/null && break
  sleep 0.1
done
xdotool mousemove 0 0
sleep 1
mkdir -p docs
import -window root -crop 555x450+234+159 docs/batch-run.png
echo "Screenshot of the window after a batch run saved to $PWD/docs/batch-run.png"
