#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine: CMake's emulator for the tests and
# their discovery, and windows.sh's way to start the program. The ANSI code page is 936
# (LC_ALL=zh_CN.UTF-8; LANG alone gives 1252), or that of ZERLITH_WINE_LOCALE when it is set. The Wine prefix is ZERLITH_WINEPREFIX, else the
# "wineprefix" folder of the build folder that holds the program (the nearest folder above it
# with a CMakeCache.txt), made once with wineboot and reused. Wine's own messages are off.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 program.exe [arguments...]" >&2
  exit 2
fi

prefix="${ZERLITH_WINEPREFIX:-}"
if [ -z "$prefix" ]; then
  folder="$(cd "$(dirname "$1")" && pwd)"
  while [ "$folder" != / ] && [ ! -e "$folder/CMakeCache.txt" ]; do
    folder="$(dirname "$folder")"
  done
  if [ "$folder" = / ]; then
    echo "$0: $1 is in no build folder; set ZERLITH_WINEPREFIX" >&2
    exit 2
  fi
  prefix="$folder/wineprefix"
fi

export WINEPREFIX="$prefix"
export WINEARCH=win32
# Wine turns file names into Linux ones in the C library's encoding: without the zh_CN.UTF-8
# locale that is ASCII, and a GBK name (a folder called 工具) cannot be made. Where the system
# has not generated the locale, it is made once beside the prefix from Debian's locale sources
# (package locales) and found through LOCPATH; the system's own locales stay as they are.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
  export LOCPATH="$prefix.locale"
  if [ ! -e "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$LOCPATH"
    (
      flock 9
      [ -e "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ] ||
        localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" >/dev/null 2>&1 || true
    ) 9>"$prefix.locale.lock"
  fi
fi
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers when the prefix is made, and no window for it.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# The prefix is ready once this file exists: made last, after wineboot and its settings, so
# that a process starting meanwhile waits for the lock instead of using a half-made prefix.
ready="$WINEPREFIX.ready"
if [ ! -e "$ready" ]; then
  mkdir -p "$WINEPREFIX"
  # One process makes the prefix; others that start meanwhile wait for it.
  (
    flock 9
    if [ ! -e "$ready" ]; then
      env LC_ALL=zh_CN.UTF-8 wineboot -i >/dev/null 2>&1
      # 宋体 (SimSun), the window's font, drawn with the CJK font windows.sh installs. The
      # names go in through a UTF-16 .reg file: the command line would mangle 宋体.
      reg_file="$(mktemp --suffix=.reg)"
      {
        printf '\xff\xfe'
        printf 'Windows Registry Editor Version 5.00\r\n\r\n%s\r\n"宋体"="%s"\r\n"SimSun"="%s"\r\n' \
          '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' 'AR PL UMing CN' 'AR PL UMing CN' |
          iconv -f UTF-8 -t UTF-16LE
      } >"$reg_file"
      wine regedit /S "$(winepath -w "$reg_file" 2>/dev/null)" >/dev/null 2>&1
      rm -f "$reg_file"
      wineserver -w
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Set for Wine alone, so that the shell does not warn where the system lacks that locale. A test
# of another ANSI code page names its locale in ZERLITH_WINE_LOCALE (C.UTF-8: 1252).
exec env LC_ALL="${ZERLITH_WINE_LOCALE:-zh_CN.UTF-8}" wine "$@"
