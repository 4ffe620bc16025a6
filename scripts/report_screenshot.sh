#!/usr/bin/env bash
# The report page of a sample history, as headless chromium shows it, saved to
# docs/report-page.png: zerlith-report is built, copied into a scratch folder with the sample
# histories of scripts/report_sample_history.py in its data/, and run; the page it writes is
# shown with the first domain's history opened (its charts drawn).
#
# Usage: scripts/report_screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-docs/report-page.png}"

bash scripts/setup.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zerlith-report

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data"
cp "$build/src/shell/zerlith-report" "$scratch/"
python3 scripts/report_sample_history.py "$scratch/data"
"$scratch/zerlith-report" --no-open

# A link to a domain's history opens the page at it, as a click on its row does.
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
  --user-data-dir="$scratch/profile" --window-size=1280,1500 --virtual-time-budget=5000 \
  --screenshot="$PWD/$output" "file://$scratch/reports/history.html" 2>/dev/null
echo "Saved $output"
