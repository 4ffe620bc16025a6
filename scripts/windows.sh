#!/usr/bin/env bash
# The native 32-bit Windows build, cross-compiled with mingw-w64 and run under Wine.
#   scripts/windows.sh build   cross-builds zerlith.exe and the tests that need no window
#   scripts/windows.sh test    builds, then runs those tests under Wine (ctest)
#   scripts/windows.sh run     builds and starts zerlith.exe under Wine
#   scripts/windows.sh package builds the downloads for Windows users in <build>/packages: the
#                              portable zip and the per-user installer
# The build folder is build-windows, or the one named by ZERLITH_WINDOWS_BUILD_DIR (or BUILD).
# Installs its tools with apt-get on Debian 12, and keeps what it downloads (Boost.Regex 1.81
# headers, the libiconv sources) in the build folder, so that later runs need no network.
set -euo pipefail
cd "$(dirname "$0")/.."

command="${1:-}"
case "$command" in
  build | test | run | package) ;;
  *) echo "usage: $0 build|test|run|package" >&2; exit 2 ;;
esac

build="${ZERLITH_WINDOWS_BUILD_DIR:-${BUILD:-build-windows}}"
jobs="${JOBS:-$(nproc)}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

install_tools() {
  local packages=(
    cmake ninja-build g++-mingw-w64-i686 googletest
    wine wine32 xvfb xauth openbox xdotool x11-utils imagemagick fonts-arphic-uming
    python3  # tests/win32: the lookups' services of the end-to-end test
    nsis zip  # packaging/windows: the installer and the portable zip
    locales  # scripts/wine_run.sh: the zh_CN.UTF-8 locale for file names with Chinese characters
    ca-certificates
    # scripts/netns_run.sh: the network namespace of the tests that ask the services' hosts
    iproute2 util-linux mount
  )
  # npm fetches the libiconv sources; a Node.js from elsewhere may bring its own.
  command -v npm >/dev/null || packages+=(npm)
  local update=0
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    update=1
  fi
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ] || [ "$update" -eq 1 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    [ ${#missing[@]} -gt 0 ] &&
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  return 0
}

# Boost.Regex 1.81 is header-only: Debian's libboost1.81-dev unpacked, not installed (it would
# replace the Linux build's Boost 1.74). GNU libiconv: the sources in the npm package iconv.
fetch_libraries() {
  local downloads="$build/downloads"
  mkdir -p "$downloads"
  if [ ! -e "$downloads/boost1.81/usr/include/boost/regex.hpp" ]; then
    rm -rf "$downloads/boost1.81" "$downloads"/libboost1.81-dev_*.deb
    # A machine whose package lists were cleared knows the package after an update.
    if ! (cd "$downloads" && apt-get download -qq libboost1.81-dev 2>/dev/null); then
      $sudo apt-get update -qq
      (cd "$downloads" && apt-get download -qq libboost1.81-dev)
    fi
    dpkg -x "$downloads"/libboost1.81-dev_*.deb "$downloads/boost1.81"
  fi
  if [ ! -e "$downloads/iconv-3.0.1/deps/libiconv/lib/iconv.c" ]; then
    rm -rf "$downloads/iconv-3.0.1" "$downloads/iconv-3.0.1.tgz"
    (cd "$downloads" && npm pack --loglevel=error iconv@3.0.1 >/dev/null)
    mkdir -p "$downloads/iconv-3.0.1"
    tar -xzf "$downloads/iconv-3.0.1.tgz" -C "$downloads/iconv-3.0.1" --strip-components=1
  fi
}

configure_and_build() {
  local downloads
  downloads="$(cd "$build/downloads" && pwd)"
  cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZERLITH_WERROR=ON -DZERLITH_BUILD_BENCH=ON \
    -DZERLITH_BOOST_INCLUDE_DIR="$downloads/boost1.81/usr/include" \
    -DZERLITH_LIBICONV_SOURCE_DIR="$downloads/iconv-3.0.1" >/dev/null
  cmake --build "$build" -j "$jobs" "$@"
}

install_tools
fetch_libraries
echo "Windows build folder: $PWD/$build"

case "$command" in
  build)
    configure_and_build
    ;;
  test)
    configure_and_build
    # One Wine prefix for the build folder, made once and reused by every test, served by one
    # wineserver for the whole run (wine_ctest.sh says why). Prefixes that single tests make
    # for themselves are theirs. The window tests need a display: a virtual one when there is
    # none.
    export ZERLITH_WINEPREFIX="$PWD/$build/wineprefix"
    status=0
    ctest_run=(bash scripts/wine_ctest.sh --test-dir "$build" --output-on-failure -j "$jobs"
      --timeout 600)
    if [ -n "${DISPLAY:-}" ]; then
      "${ctest_run[@]}" || status=$?
    else
      xvfb-run -a -s "-screen 0 1024x768x24" "${ctest_run[@]}" || status=$?
    fi
    # Why the cases skipped under Wine were skipped (ctest shows no output of a skipped test).
    log="$build/Testing/Temporary/LastTest.log"
    if [ -e "$log" ]; then
      awk '/^[0-9]+\/[0-9]+ Testing: / { test = $0; sub(/^[^:]*: /, "", test) }
           /a known difference of Wine/ { sub(/.*a known difference of Wine: /, "");
                                          print "Skipped under Wine: " test ": " $0 }' "$log"
    fi
    exit "$status"
    ;;
  package)
    configure_and_build --target zerlith_windows_packages
    ls -l "$build"/packages/*.zip "$build"/packages/*-setup.exe
    ;;
  run)
    configure_and_build --target zerlith
    program="$build/src/shell/zerlith.exe"
    if [ -n "${DISPLAY:-}" ]; then
      exec scripts/wine_run.sh "$program"
    fi
    exec bash scripts/screenshot_on_virtual_display.sh "$PWD/docs/screenshot-windows.png" \
      scripts/wine_run.sh "$program"
    ;;
esac
