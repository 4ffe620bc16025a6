# shellcheck shell=bash
# Sourced by the scripts that put a figure of the Windows build under Wine beside the Linux
# build's, measured one after the other in one run. Sets linux_build and windows_build
# (ZERLITH_BUILD_DIR, default build; ZERLITH_WINDOWS_BUILD_DIR, default build-windows) and a
# Wine prefix of the benchmarks' own, so that their servers are not shared with tests running
# meanwhile.
#   build_both_for_bench LINUX_TARGET...   both builds made with the benchmarks

linux_build="${ZERLITH_BUILD_DIR:-build}"
windows_build="${ZERLITH_WINDOWS_BUILD_DIR:-${BUILD:-build-windows}}"
export ZERLITH_WINEPREFIX="$PWD/$windows_build/wineprefix-bench"

build_both_for_bench() {
  bash scripts/setup.sh
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZERLITH_WERROR=ON -DZERLITH_SANITIZE= -DZERLITH_BUILD_BENCH=ON >/dev/null
  cmake --build "$linux_build" --target "$@"
  ZERLITH_WINDOWS_BUILD_DIR="$windows_build" bash scripts/windows.sh build >/dev/null
}
