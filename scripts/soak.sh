#!/usr/bin/env bash
# Long runs of the load tests, by hand: the real window under four batch runs and four
# streams of single presses over many domains, and the real program closed at a random moment
# under that load over many rounds. Figures are printed by the tests.
# Usage: scripts/soak.sh [--sanitize address-undefined|thread] [--build-dir DIR]
#                        [--domains N] [--rounds N] [--seed N]
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=""
build=""
domains=1000
rounds=200
seed=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --domains) domains="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  build="build"
  [ -n "$sanitize" ] && build="build-$sanitize"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZERLITH_WERROR=ON -DZERLITH_SANITIZE="$sanitize" -DZERLITH_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target load_tests shutdown_under_load_tests

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
export ZERLITH_LOAD_DOMAINS="$domains"
export ZERLITH_SHUTDOWN_ROUNDS="$rounds"
[ -n "$seed" ] && export ZERLITH_SHUTDOWN_SEED="$seed"

"$build/tests/shell/load_tests"
"$build/tests/shell/shutdown_under_load_tests"
