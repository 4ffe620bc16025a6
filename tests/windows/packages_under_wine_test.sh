#!/usr/bin/env bash
# The installer for Windows users, tried under Wine as a user would, on a desktop of its own:
# a silent install puts the program, data\, the uninstaller, the Start-menu shortcut (working
# folder: the install folder) and the uninstall key under HKCU; the program started from the
# shortcut's target in its working folder makes its three files in data\ and saves what is
# typed; the silent uninstall removes program, shortcut and key and keeps data\; a reinstall
# leaves the kept data as they are, and the uninstall from its window says where they stay;
# /D= installs elsewhere, a folder with Chinese characters,
# and the uninstall there, with nothing kept, leaves no folder.
#   usage: packages_under_wine_test.sh INSTALLER VERSION message_box_texts.exe
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
installer="$(realpath "$1")"
version="$2"
message_box_texts="$(realpath "$3")"

work="$(mktemp -d)"
pids=()
# A prefix of its own: the uninstaller runs on from a copy of itself and is waited for by
# waiting for the prefix's wineserver, which the prefix that other tests share must never be
# made to do.
if [ -n "${ZERLITH_WINEPREFIX:-}" ]; then
  export ZERLITH_WINEPREFIX="$ZERLITH_WINEPREFIX-packages"
else
  export ZERLITH_WINEPREFIX="$work/wineprefix"
fi
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX="$ZERLITH_WINEPREFIX" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/support/virtual_desktop.sh
. "$root/tests/support/virtual_desktop.sh"

wine_here() {
  "$root/scripts/wine_run.sh" "$@"
}
wine_settled() {
  WINEPREFIX="$ZERLITH_WINEPREFIX" wineserver -w
}
windows_variable() {
  wine_here cmd /c echo "%$1%" | tr -d '\r'
}
unix_path() {
  wine_here winepath -u "$1" 2>/dev/null | tr -d '\r'
}
windows_path() {
  wine_here winepath -w "$1" 2>/dev/null | tr -d '\r'
}

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zerlith'
# The uninstall key's values as UTF-8 lines: `wine reg query` prints "?" for Chinese under a
# UTF-8 locale, while the export is UTF-16 and whole.
uninstall_key() {
  rm -f "$work/key.reg"
  wine_here reg export "$key" "$(windows_path "$work/key.reg")" >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' | sed 's/^\xef\xbb\xbf//'
}
# A value as a .reg file writes it: backslashes and quotes escaped.
reg_text() {
  local text="${1//\\/\\\\}"
  printf '"%s"="%s"' "$2" "${text//\"/\\\"}"
}

title="Zerlith 网站权重分析"
start_test_desktop
record_opened_pages
default_folder_w="$(windows_variable LOCALAPPDATA)\\Programs\\Zerlith"
default_folder="$(unix_path "$default_folder_w")"
shortcut="$(unix_path "$(windows_variable APPDATA)")/Microsoft/Windows/Start Menu/Programs/$title.lnk"
report_shortcut="${shortcut%.lnk} 导出报告.lnk"
other_folder_w='C:\工具\Zerlith'
other_folder="$(unix_path "$other_folder_w")"
[ -n "$default_folder" ] && [ -n "$other_folder" ] || fail "no folders in the prefix"
# What an earlier run of this test may have left in the prefix.
rm -rf "$default_folder" "$(dirname "$other_folder")" "$shortcut" "$report_shortcut"
wine_here reg delete "$key" /f >/dev/null 2>&1 || true

installed_files_present() {
  local folder="$1"
  for name in zerlith.exe zerlith-report.exe uninstall.exe README.txt LICENSE.txt; do
    [ -f "$folder/$name" ] || fail "$name is missing in $folder"
  done
  [ -d "$folder/data" ] || fail "no data folder in $folder"
}

check_shortcut_and_key() {
  local folder_w="$1" folder="$2"
  [ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
  mapfile -t link < <(python3 "$here/shell_link.py" "$shortcut")
  [ "${link[0]}" = "$folder_w\\zerlith.exe" ] || fail "the shortcut's target is '${link[0]}'"
  [ "${link[1]}" = "$folder_w" ] || fail "the shortcut's working folder is '${link[1]}'"
  [ -f "$report_shortcut" ] || fail "no Start-menu shortcut $report_shortcut"
  mapfile -t link < <(python3 "$here/shell_link.py" "$report_shortcut")
  [ "${link[0]}" = "$folder_w\\zerlith-report.exe" ] ||
    fail "the report shortcut's target is '${link[0]}'"
  [ "${link[1]}" = "$folder_w" ] || fail "the report shortcut's working folder is '${link[1]}'"

  uninstall_key >"$work/key.txt" || fail "no uninstall key $key"
  local kilobytes
  kilobytes=$(($(cat "$folder"/*.exe "$folder"/*.txt | wc -c) / 1024))
  for expected in \
    "$(reg_text "$title" DisplayName)" \
    "$(reg_text "$version" DisplayVersion)" \
    "$(reg_text "The Zerlith developers" Publisher)" \
    "$(reg_text "$folder_w\\zerlith.exe,0" DisplayIcon)" \
    "$(reg_text "$folder_w" InstallLocation)" \
    "$(reg_text "\"$folder_w\\uninstall.exe\"" UninstallString)" \
    "$(reg_text "\"$folder_w\\uninstall.exe\" /S" QuietUninstallString)" \
    '"NoModify"=dword:00000001' '"NoRepair"=dword:00000001'; do
    grep -qxF "$expected" "$work/key.txt" || fail "the key has no $expected: $(cat "$work/key.txt")"
  done
  local size
  size="$(sed -n 's/^"EstimatedSize"=dword://p' "$work/key.txt")"
  [ -n "$size" ] || fail "the key has no EstimatedSize"
  [ $((16#$size)) -ge "$kilobytes" ] && [ $((16#$size)) -le $((kilobytes + 4)) ] ||
    fail "EstimatedSize is $((16#$size)) KB for $kilobytes KB of files"
}

check_uninstalled() {
  local folder="$1"
  for name in zerlith.exe zerlith-report.exe uninstall.exe README.txt LICENSE.txt; do
    [ ! -e "$folder/$name" ] || fail "the uninstall left $name"
  done
  [ ! -e "$shortcut" ] || fail "the uninstall left the shortcut"
  [ ! -e "$report_shortcut" ] || fail "the uninstall left the report shortcut"
  ! uninstall_key >/dev/null || fail "the uninstall left the key"
}

# 1. The silent install into the user's own programs folder.
wine_here "$installer" /S
wine_settled
installed_files_present "$default_folder"
[ -z "$(ls -A "$default_folder/data")" ] || fail "data is not empty after the install"
check_shortcut_and_key "$default_folder_w" "$default_folder"

# 2. The program, started as its shortcut starts it, makes its three files and saves typing.
mapfile -t link < <(python3 "$here/shell_link.py" "$shortcut")
(cd "$(unix_path "${link[1]}")" && exec "$root/scripts/wine_run.sh" "${link[0]}") &
program_pid=$!
pids+=($program_pid)
window="$(timeout 300 xdotool search --sync --onlyvisible --name 'ZerlithV3\.1' | head -n 1)"
[ -n "$window" ] || fail "the window did not appear"
three_files() {
  [ -f "$default_folder/data/url.txt" ] && [ -f "$default_folder/data/pr.txt" ] &&
    [ -f "$default_folder/data/pr2.txt" ]
}
wait_for three_files || fail "the program did not make url.txt, pr.txt and pr2.txt in data"
sleep 2  # the status line says start-up is done once the boxes are loaded; a moment for the frame
xdotool mousemove --window "$window" $((183 + 5 + 80)) $((8 + 100)) click 1  # 多行域名编辑框
xdotool type --delay 40 "typed.example.com"
saved() { grep -qx "typed.example.com" "$default_folder/data/url.txt"; }
wait_for saved || fail "url.txt does not hold what was typed: $(od -c "$default_folder/data/url.txt")"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
wait_for bash -c "! kill -0 $program_pid 2>/dev/null" || fail "the program did not end"
wine_settled
cp -a "$default_folder/data" "$work/data-before"

# 3. The silent uninstall keeps data.
wine_here "$default_folder_w\\uninstall.exe" /S
wine_settled
check_uninstalled "$default_folder"
diff -r "$work/data-before" "$default_folder/data" || fail "the uninstall changed data"

# 4. A reinstall over the kept data leaves them as they are.
wine_here "$installer" /S
wine_settled
installed_files_present "$default_folder"
diff -r "$work/data-before" "$default_folder/data" || fail "the reinstall changed data"

# 5. The uninstall as a user runs it, from its window: it says where the data stay, in a
# message box whose texts message_box_texts.exe reads as Windows gives them.
uninstaller_windows() {
  xdotool search --onlyvisible --name '^Zerlith 网站权重分析' 2>/dev/null || true
}
two_windows() { [ "$(uninstaller_windows | wc -l)" -ge 2 ]; }
wine_here "$default_folder_w\\uninstall.exe" &
pids+=($!)
wait_for bash -c '[ -n "$(xdotool search --onlyvisible --name "^Zerlith 网站权重分析" 2>/dev/null)" ]' ||
  fail "the uninstaller's window did not appear"
first="$(uninstaller_windows | head -n 1)"
sleep 1  # its page is drawn and its default button, 卸载, takes Enter
xdotool windowactivate --sync "$first" key --clearmodifiers Return
wait_for two_windows || fail "the uninstaller said nothing about the data"
wine_here "$message_box_texts" | tr -d '\r' >"$work/message.txt"
grep -qxF "$default_folder_w\\data" "$work/message.txt" ||
  fail "the message does not name $default_folder_w\\data: $(cat "$work/message.txt")"
message="$(uninstaller_windows | grep -vx "$first" | head -n 1)"
xdotool windowactivate --sync "$message" key --clearmodifiers Return
one_window() { [ "$(uninstaller_windows | wc -l)" -le 1 ]; }
wait_for one_window || fail "the message box did not close"
xdotool windowactivate --sync "$first" key --clearmodifiers Return  # 关闭
wine_settled
check_uninstalled "$default_folder"
diff -r "$work/data-before" "$default_folder/data" || fail "the uninstall changed data"

# 6. /D= installs into another folder, here with Chinese characters; uninstalled with nothing
# in data, it leaves no folder behind.
wine_here "$installer" /S "/D=$other_folder_w"
wine_settled
installed_files_present "$other_folder"
check_shortcut_and_key "$other_folder_w" "$other_folder"
wine_here "$other_folder_w\\uninstall.exe" /S
wine_settled
check_uninstalled "$other_folder"
[ ! -e "$other_folder" ] || fail "the uninstall left $other_folder: $(ls -R "$other_folder")"

echo "PASS: silent install, shortcut, uninstall key, the program's data files and typing," \
  "uninstall keeping data, reinstall over kept data, the uninstaller naming the data folder," \
  "/D= into a Chinese-named folder"
