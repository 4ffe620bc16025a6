#!/usr/bin/env bash
# Installs what building, testing and running Zerlith needs on Debian 12. Does nothing
# when every package is already there, so the other scripts can call it every time.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libboost-regex-dev libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libfontconfig-dev libx11-dev libxcb1-dev
  fontconfig fonts-arphic-uming
  xvfb openbox xdotool x11-apps x11-utils imagemagick
  # The clipboard's hand-over at the end, tested: a clipboard manager that keeps only what it
  # is handed (Cinnamon's csd-clipboard), and xclip to read the clipboard afterwards
  cinnamon-settings-daemon xclip
  # The icon files (Qt SVG); the install's tests: the desktop's validators, and xdg-utils,
  # the one package the program runs with that no other here brings
  qt6-svg-dev desktop-file-utils appstream xdg-utils
  # scripts/fuzz.sh: clang with libFuzzer, and llvm-symbolizer for the sanitizers' reports
  clang libclang-rt-14-dev llvm
  # The report page's tests and screenshot: headless chromium, driven over its DevTools pipe
  # by Python's standard library
  chromium python3
  # scripts/netns_run.sh: the network namespace of the tests that ask the services' hosts
  iproute2 util-linux mount
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
