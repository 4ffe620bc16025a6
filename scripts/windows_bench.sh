#!/usr/bin/env bash
# Nine page fetches and nine lookups of the same pages on a loopback server: WinINet under Wine
# (the Windows build) beside libcurl (the Linux build), measured one after the other in this
# run. Build folders: as scripts/bench_builds.sh says. Usage: scripts/windows_bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-20}"
# shellcheck source=scripts/bench_builds.sh
. scripts/bench_builds.sh
build_both_for_bench fetch_bench

linux="$("$linux_build/bench/fetch_bench" "$rounds")"
windows="$(scripts/wine_run.sh "$windows_build/bench/fetch_bench.exe" "$rounds" | tr -d '\r')"

echo "median of $rounds rounds, 200 KB pages on loopback; load average: $(cut -d" " -f1-3 /proc/loadavg)"
printf '%-20s %16s %16s %8s\n' figure "WinINet (Wine)" "libcurl (Linux)" ratio
join <(sort <<<"$windows") <(sort <<<"$linux") |
  awk '{ printf "%-20s %13.1f ms %13.1f ms %8.1f\n", $1, $2, $3, $2 / $3 }'
