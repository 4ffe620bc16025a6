#!/usr/bin/env bash
# The real zerlith.exe under Wine on Xvfb with openbox, driven with xdotool, in a network
# namespace whose hosts file puts the lookups' services on loopback, where lookup_services.py
# answers them. A first start from another folder in an empty data folder makes the three
# empty files beside the program; a single run leaves pr.txt with the expected GBK bytes; a
# batch of three domains leaves pr2.txt; closing hands the exit page to the desktop's browser
# (xdg-open, here a stand-in that records what it is given), as does a link of the strip; a
# start that cannot build its window fails and writes nothing; a batch history too large for
# a 32-bit process (a sparse file past what one text can hold) is named in a message at
# start-up, its box starts empty and the file is never saved while the program runs.
#   usage: program_under_wine_test.sh zerlith.exe      (root: the namespace needs it)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
program="$(realpath "$1")"

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: a network namespace needs root"
  exit 77
fi
if [ -z "${ZERLITH_IN_NAMESPACE:-}" ]; then
  exec env ZERLITH_IN_NAMESPACE=1 "$root/scripts/netns_run.sh" \
    --host pr.links.cn --host rank.aizhan.com --host www.baidu.com \
    --host www.google.com.hk --host www.soso.com --host sitemap.cn.yahoo.com \
    -- bash "$0" "$@"
fi

work="$(mktemp -d)"
pids=()
ZERLITH_WINEPREFIX="${ZERLITH_WINEPREFIX:-}"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$ZERLITH_WINEPREFIX" ]; then
    WINEPREFIX="$ZERLITH_WINEPREFIX" wineserver -k 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/support/virtual_desktop.sh
. "$root/tests/support/virtual_desktop.sh"

# A prefix of its own: Wine's sockets are made by the prefix's wineserver, which must start
# in this namespace, never one that another test started outside it.
if [ -n "${ZERLITH_WINEPREFIX:-}" ]; then
  export ZERLITH_WINEPREFIX="$ZERLITH_WINEPREFIX-e2e"
else
  export ZERLITH_WINEPREFIX="$work/wineprefix"
fi
WINEPREFIX="$ZERLITH_WINEPREFIX" wineserver -k 2>/dev/null || true
record_opened_pages

python3 "$here/lookup_services.py" "$work/requests.txt" &
pids+=($!)

# The display lives in the namespace.
start_test_desktop

folder="$work/program folder"
mkdir -p "$folder/data" "$work/elsewhere"
cp "$program" "$folder/zerlith.exe"

start_program() {
  (cd "$work/elsewhere" && exec "$root/scripts/wine_run.sh" "$folder/zerlith.exe") &
  program_pid=$!
  pids+=($program_pid)
  window="$(timeout 300 xdotool search --sync --onlyvisible --name 'ZerlithV3\.1' | head -n 1)"
  [ -n "$window" ] || fail "the window did not appear"
  # The status line says start-up is done once the boxes are loaded; a moment for the frame.
  sleep 2
}

# A click at a place of the main window's client area.
click_at() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

close_program() {
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  wait_for bash -c "! kill -0 $program_pid 2>/dev/null" || fail "the program did not end"
}

gbk() {
  printf '%s' "$1" | iconv -f UTF-8 -t GBK
}

report_lines() {
  printf ' PR：6\r\n 百度权重：4\r\n 百度快照：2012-3-4\r\n 百度收录：1230\r\n 谷歌收录：3456\r\n'
  printf ' 搜搜收录：5678\r\n 雅虎外链：789\r\n 百度外链：2345\r\n 谷歌外链：45\r\n\r\n'
}

# The browser is started after the program has gone on (or ended): it is waited for.
exit_pages_opened() {
  [ "$(grep -csx "http://www.zerlith-links.org/" "$work/opened.txt")" -eq "$1" ]
}

same_bytes() {
  cmp -s "$1" "$2"
}

# 0. Without a display the window cannot be built: the program ends with a failure exit code
# and writes nothing.
status=0
(cd "$work/elsewhere" && env -u DISPLAY "$root/scripts/wine_run.sh" "$folder/zerlith.exe") ||
  status=$?
[ "$status" -ne 0 ] || fail "a start without a window ended with exit code 0"
[ -z "$(ls -A "$folder/data")" ] || fail "a start without a window wrote data files"
# Wine's desktop of that start has no display; the next start must make a new one, with a
# new wineserver that serves every later start of the test (scripts/wine_prefix.sh says why).
(
  . "$root/scripts/wine_prefix.sh"
  wine_environment "$ZERLITH_WINEPREFIX"
  wine_server_hold
)

# 1. First start from another folder, in an empty data folder; a single run; closing.
start_program
for name in url.txt pr.txt pr2.txt; do
  [ -f "$folder/data/$name" ] && [ ! -s "$folder/data/$name" ] ||
    fail "data/$name is not an empty file after the first start"
done
[ ! -e "$folder/data/kavrin.txt" ] || fail "kavrin.txt was made without a pick"
[ ! -e "$work/elsewhere/data" ] || fail "a data folder appeared in the starting folder"

{
  printf ' 全面分析 www.zerlith-links.org\r\n\r\n'
  report_lines
  printf ' =====   打完收工  =====\r\n\r\n'
} | iconv -f UTF-8 -t GBK >"$work/expected_pr.txt"
click_at $((7 + 87)) $((40 + 16))  # pr按钮
wait_for same_bytes "$work/expected_pr.txt" "$folder/data/pr.txt" ||
  fail "pr.txt is not the expected report: $(od -c "$folder/data/pr.txt" | tail -5)"

# The first link of the strip opens its page.
click_at $((2 + 2 + 12)) $((385 + 12 + 7))  # 简单超文本框1, on 作者主页
wait_for grep -qsx "http://www.zerlith-project.org/" "$work/opened.txt" ||
  fail "the strip's first link was not opened"

close_program
wait_for grep -qsx "http://www.zerlith-links.org/" "$work/opened.txt" ||
  fail "the exit page was not opened"

# 2. A batch of three domains from the saved list.
gbk "a.example.com"$'\r\n'"b.example.com"$'\r\n'"c.example.com" >"$folder/data/url.txt"
{
  for domain in a.example.com b.example.com c.example.com; do
    printf ' 域名： %s\r\n\r\n' "$domain"
    report_lines
    printf ' =====   报告完毕  =====\r\n\r\n'
  done
  printf ' =====   打完收工  =====\r\n\r\n'
} | iconv -f UTF-8 -t GBK >"$work/expected_pr2.txt"
start_program
click_at $((183 + 3 + 89)) $((351 + 15))  # 多行按钮
wait_for same_bytes "$work/expected_pr2.txt" "$folder/data/pr2.txt" ||
  fail "pr2.txt is not the expected report: $(od -c "$folder/data/pr2.txt" | tail -5)"
same_bytes "$work/expected_pr.txt" "$folder/data/pr.txt" || fail "pr.txt changed"
close_program
wait_for exit_pages_opened 2 || fail "the exit page was not opened once per close"

# 3. Closing while a batch run is under way (a pause of a second after each domain): the
# program ends without waiting for the run, and the file holds the blocks appended so far.
for i in $(seq 30); do printf 'd%s.example.com\r\n' "$i"; done >"$folder/data/url.txt"
printf '1000' >"$folder/data/kavrin.txt"
before="$(stat -c %s "$folder/data/pr2.txt")"
start_program
click_at $((183 + 3 + 89)) $((351 + 15))  # 多行按钮
grown() { [ "$(stat -c %s "$folder/data/pr2.txt")" -gt "$before" ]; }
wait_for grown || fail "the batch run did not start"
close_program
wait_for exit_pages_opened 3 || fail "the exit page was not opened on the third close"
head -c "$before" "$folder/data/pr2.txt" | cmp -s - "$work/expected_pr2.txt" ||
  fail "the earlier batch report changed"
tail -c +$((before + 1)) "$folder/data/pr2.txt" | iconv -f GBK -t UTF-8 | grep -q '域名： d1.example.com' ||
  fail "the blocks of the interrupted run are missing"

# 4. A batch history too large to be held: a message box (the program's title) comes up
# before the window; once it is dismissed the window shows, a batch run appends into the
# empty box, and pr2.txt keeps every byte.
printf 'a.example.com\r\n' >"$folder/data/url.txt"
rm -f "$folder/data/kavrin.txt"
cp "$work/expected_pr2.txt" "$folder/data/pr2.txt"
truncate -s 2560M "$folder/data/pr2.txt"
head -c 65536 "$folder/data/pr2.txt" >"$work/pr2_head"
(cd "$work/elsewhere" && exec "$root/scripts/wine_run.sh" "$folder/zerlith.exe") &
program_pid=$!
pids+=($program_pid)
message="$(timeout 300 xdotool search --sync --onlyvisible --name 'ZerlithV3\.1' | head -n 1)"
[ -n "$message" ] || fail "no message came up for the history too large"
xdotool windowactivate --sync "$message" key --clearmodifiers Return
main_window_shown() {
  window="$(xdotool search --onlyvisible --name 'ZerlithV3\.1' | grep -vx "$message" | head -n 1)"
  [ -n "$window" ]
}
wait_for main_window_shown || fail "the window did not appear after the message"
sleep 2
asked_before="$(wc -l <"$work/requests.txt")"
click_at $((183 + 3 + 89)) $((351 + 15))  # 多行按钮
nine_asked() { [ "$(wc -l <"$work/requests.txt")" -ge $((asked_before + 9)) ]; }
wait_for nine_asked || fail "the batch run did not ask its nine lookups"
sleep 2  # its last lines appended into the box
[ "$(stat -c %s "$folder/data/pr2.txt")" -eq $((2560 << 20)) ] || fail "pr2.txt changed its size"
head -c 65536 "$folder/data/pr2.txt" | cmp -s - "$work/pr2_head" || fail "pr2.txt was written"
close_program
[ "$(stat -c %s "$folder/data/pr2.txt")" -eq $((2560 << 20)) ] || fail "pr2.txt changed at the end"
echo "PASS: first start, single run, a link of the strip, batch of three, closing during a batch, the exit page, a history too large"
