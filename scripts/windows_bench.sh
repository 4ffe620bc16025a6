#!/usr/bin/env bash
# Nine page fetches and nine lookups of the same pages on a loopback server: WinINet under Wine
# (the Windows build) beside libcurl (the Linux build), measured one after the other in this
# run. Build folders: ZERLITH_BUILD_DIR (Linux, default build) and ZERLITH_WINDOWS_BUILD_DIR
# (Windows, default build-windows). Usage: scripts/windows_bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-20}"
linux_build="${ZERLITH_BUILD_DIR:-build}"
windows_build="${ZERLITH_WINDOWS_BUILD_DIR:-${BUILD:-build-windows}}"

bash scripts/setup.sh
cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZERLITH_WERROR=ON -DZERLITH_SANITIZE= -DZERLITH_BUILD_BENCH=ON >/dev/null
cmake --build "$linux_build" --target fetch_bench
ZERLITH_WINDOWS_BUILD_DIR="$windows_build" bash scripts/windows.sh build >/dev/null

linux="$("$linux_build/bench/fetch_bench" "$rounds")"
# A prefix of the benchmark's own: its server is not shared with tests running meanwhile.
windows="$(ZERLITH_WINEPREFIX="$PWD/$windows_build/wineprefix-bench" \
  scripts/wine_run.sh "$windows_build/bench/fetch_bench.exe" "$rounds" | tr -d '\r')"

echo "median of $rounds rounds, 200 KB pages on loopback; load average: $(cut -d" " -f1-3 /proc/loadavg)"
printf '%-20s %16s %16s %8s\n' figure "WinINet (Wine)" "libcurl (Linux)" ratio
join <(sort <<<"$windows") <(sort <<<"$linux") |
  awk '{ printf "%-20s %13.1f ms %13.1f ms %8.1f\n", $1, $2, $3, $2 / $3 }'
