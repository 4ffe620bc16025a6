#!/usr/bin/env bash
# The Win32 window's figures under Wine beside the Qt window's on Linux, measured one after the
# other in this run: 64 MiB set into a box, an append with its save at 64 MiB, start-up with
# 2 x 32 MiB of history, and under Wine a key typed into a 2 MB line and zerlith.exe started
# until its window is shown. Each side prints its own baselines (a plain read or a copy of the
# bytes, the same key in short lines, a plain write and replace, the empty program, a program
# that only shows one window, the same window with the system's standard controls and none of
# the program's code, and a plain read of the files). Wine runs on a desktop of its own with a
# window manager (scripts/virtual_desktop.sh), as users have one. Build folders: as
# scripts/bench_builds.sh says. Usage: scripts/windows_window_bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-5}"
# shellcheck source=scripts/bench_builds.sh
. scripts/bench_builds.sh
build_both_for_bench edit_box_bench save_bench startup_bench

(
  # shellcheck source=scripts/virtual_desktop.sh
  . scripts/virtual_desktop.sh
  start_virtual_desktop
  echo "== Win32 window under Wine (median of $rounds; load average: $(cut -d" " -f1-3 /proc/loadavg))"
  scripts/wine_run.sh "$windows_build/bench/win32_window_bench.exe" "$rounds" | tr -d '\r'
  echo
  echo "== zerlith.exe started under Wine until its window is shown (median of $rounds)"
  scripts/wine_run.sh "$windows_build/bench/win32_startup_bench.exe" "$rounds" | tr -d '\r'
)

echo
echo "== Qt window on Linux: 64 MiB set into a box, beside a copy of the bytes"
"$linux_build/bench/edit_box_bench" --benchmark_filter='^(SetText64MiB|Baseline_Memcpy64MiB)/'
echo
echo "== Qt window on Linux: an append with its save at 64 MiB, beside write+rename"
"$linux_build/bench/save_bench" --benchmark_filter='/64/'
echo
echo "== Qt window on Linux: start-up with 2 x 32 MiB of history"
"$linux_build/bench/startup_bench"
