#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine: CMake's emulator for the tests and
# their discovery, and windows.sh's way to start the program. The ANSI code page is 936
# (LC_ALL=zh_CN.UTF-8), or 1252 with ZERLITH_WINE_CODEPAGE=1252 in a prefix of its own
# (wine_prefix.sh). The Wine prefix is ZERLITH_WINEPREFIX, else the "wineprefix" folder of the
# build folder that holds the program (the nearest folder above it with a CMakeCache.txt), made
# once with wineboot and reused (wine_prefix.sh). Wine's own messages are off.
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

# shellcheck source=wine_prefix.sh
. "$(dirname "$0")/wine_prefix.sh"
wine_environment "$prefix"

# Set for Wine alone, so that the shell does not warn where the system lacks that locale.
exec env LC_ALL="$wine_locale" wine "$@"
