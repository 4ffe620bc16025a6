#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (build-fuzz) and runs each of them
# for a bounded time over a scratch copy of its seed corpus, two at a time on two cores.
# Prints one line per fuzzer with its executions and the corpus it ended with, and exits
# non-zero when any fuzzer found a crash, a failed property, a leak, a time-out or an
# out-of-memory, naming the file that holds the input.
#
# Usage: scripts/fuzz.sh [--seconds-per-fuzzer N]   (default 25: about 100 s for all eight)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=25
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds-per-fuzzer) seconds="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
case "$seconds" in
  ''|*[!0-9]*|0) echo "--seconds-per-fuzzer takes a whole number of seconds above 0" >&2; exit 2 ;;
esac

stage_start=$SECONDS
bash scripts/setup.sh

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZERLITH_WERROR=ON -DZERLITH_BUILD_FUZZERS=ON -DZERLITH_BUILD_TESTS=OFF \
  -DZERLITH_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zerlith_fuzzers
build_seconds=$((SECONDS - stage_start))

# Each fuzzer with the longest input worth trying: files and pages get a few KiB, the delay
# setting a line; the edit box and the pattern search lay out and search every input.
fuzzers=(
  "read_rule_fuzzer 4096"
  "domain_list_fuzzer 4096"
  "delay_setting_fuzzer 64"
  "delete_all_fuzzer 1024"
  "baidu_snapshot_pattern_fuzzer 2048"
  "utf8_to_gbk_fuzzer 4096"
  "gbk_edit_box_fuzzer 2048"
  "report_reader_fuzzer 4096"
)

# Qt and fontconfig keep some memory until the process ends; tests/sanitizers/lsan.supp
# names the Debian libraries that are allowed to.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# The committed corpora stay as they are: each run fuzzes a fresh copy.
run_dir="$build/fuzz-run"
rm -rf "$run_dir"
mkdir -p "$run_dir"

run_fuzzer() {
  local name="$1" max_len="$2"
  local dir="$run_dir/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp tests/fuzz/corpus/"${name%_fuzzer}"/* "$dir/corpus/"
  local status=0
  "$build/tests/fuzz/$name" "$dir/corpus" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

fuzz_start=$SECONDS
running=0
for entry in "${fuzzers[@]}"; do
  read -r name max_len <<<"$entry"
  run_fuzzer "$name" "$max_len" &
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
fuzz_seconds=$((SECONDS - fuzz_start))

failed=0
for entry in "${fuzzers[@]}"; do
  read -r name _ <<<"$entry"
  dir="$run_dir/$name"
  status=$(cat "$dir/status")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  files=$(find "$dir/corpus" -type f | wc -l)
  bytes=$(find "$dir/corpus" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  findings=$(find "$dir/artifacts" -type f ! -name 'slow-unit-*' | sort)
  if [ "$status" -eq 0 ] && [ -z "$findings" ]; then
    result="ok"
  else
    result="FAILED (exit $status)"
    failed=1
  fi
  printf '%-32s %10s executions  corpus %5s files %8s bytes  %s\n' \
    "$name" "${executions:-?}" "$files" "$bytes" "$result"
  if [ "$result" != "ok" ]; then
    echo "---- $name: the end of its log ($dir/log)"
    tail -n 60 "$dir/log"
    for f in $findings; do echo "---- $name found: $f"; done
    [ -n "$findings" ] || echo "---- $name left no input file; see its log"
  fi
done
echo "fuzz stage: build ${build_seconds} s, fuzzing ${fuzz_seconds} s, in all $((SECONDS - stage_start)) s"
if [ "$failed" -ne 0 ]; then
  echo "fuzzing FAILED: reproduce with the fuzzer and the input file named above" >&2
  exit 1
fi
