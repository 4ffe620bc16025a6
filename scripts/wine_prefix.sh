#!/usr/bin/env bash
# Sourced by the scripts that run the cross build's programs under Wine: the environment of
# Wine for one prefix (wine_environment), the prefix made once, and a wineserver held for a
# whole run (wine_server_hold, wine_server_release).
#
# Why hold the server: a wineserver ends a few seconds after its last client, and as it ends
# it closes its listening socket; a client whose connection was queued at that moment is
# reset ("wine client error:0: recvmsg: Connection reset by peer") and the test it runs fails.
# A server started with -p never ends on its own, so no client of the run can meet one that is
# on its way out.

# Exports the environment of Wine for the prefix $1 and makes the prefix if it is not ready;
# sets wine_locale, the LC_ALL of Wine's processes. The ANSI code page is 936
# (LC_ALL=zh_CN.UTF-8; LANG alone gives 1252), or with ZERLITH_WINE_CODEPAGE=1252 it is 1252
# (LC_ALL=C.UTF-8, which Wine reads as English while file names stay UTF-8; en_US.UTF-8 would
# need a generated locale, without which names fall back to ASCII), in a prefix of its own
# beside $1, "$1-cp1252", since a prefix keeps what it was made with.
wine_environment() {
  case "${ZERLITH_WINE_CODEPAGE:-936}" in
    936)
      wine_locale=zh_CN.UTF-8
      export WINEPREFIX="$1"
      ;;
    1252)
      wine_locale=C.UTF-8
      export WINEPREFIX="$1-cp1252"
      ;;
    *)
      echo "ZERLITH_WINE_CODEPAGE is 936 or 1252" >&2
      return 2
      ;;
  esac
  export WINEARCH=win32
  # Wine turns file names into Linux ones in the C library's encoding: without the zh_CN.UTF-8
  # locale that is ASCII, and a GBK name (a folder called 工具) cannot be made. Where the
  # system has not generated the locale, it is made once beside the prefix from Debian's locale
  # sources (package locales) and found through LOCPATH; the system's own locales stay as they
  # are. C.UTF-8 comes with the C library.
  if [ "$wine_locale" = zh_CN.UTF-8 ] && ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
    export LOCPATH="$WINEPREFIX.locale"
    if [ ! -e "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ]; then
      mkdir -p "$LOCPATH"
      (
        flock 9
        [ -e "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ] ||
          localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" >/dev/null 2>&1 || true
      ) 9>"$WINEPREFIX.locale.lock"
    fi
  fi
  export WINEDEBUG="${WINEDEBUG:--all}"
  # No Mono or Gecko installers when the prefix is made, and no window for it.
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

  # The prefix is ready once this file exists: made last, after wineboot and its settings, so
  # that a process starting meanwhile waits for the lock instead of using a half-made prefix.
  local ready="$WINEPREFIX.ready"
  [ -e "$ready" ] && return 0
  mkdir -p "$WINEPREFIX"
  # One process makes the prefix; others that start meanwhile wait for it.
  (
    flock 9
    if [ ! -e "$ready" ]; then
      env LC_ALL="$wine_locale" wineboot -i >/dev/null 2>&1
      # 宋体 (SimSun), the window's font, drawn with the CJK font windows.sh installs. The
      # names go in through a UTF-16 .reg file: the command line would mangle 宋体.
      local reg_file
      reg_file="$(mktemp --suffix=.reg)"
      {
        printf '\xff\xfe'
        printf 'Windows Registry Editor Version 5.00\r\n\r\n%s\r\n"宋体"="%s"\r\n"SimSun"="%s"\r\n' \
          '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' 'AR PL UMing CN' 'AR PL UMing CN' |
          iconv -f UTF-8 -t UTF-16LE
      } >"$reg_file"
      wine regedit /S "$(winepath -w "$reg_file" 2>/dev/null)" >/dev/null 2>&1
      rm -f "$reg_file"
      # Only here, while no other process may use the prefix, is its server waited for.
      wineserver -w
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Starts the prefix's wineserver to stay until wine_server_release. Call it after
# wine_environment, while no other process uses the prefix: a server that is already running
# (say, one that a program started and that is now waiting to end) is ended first, since it
# would end on its own in the middle of the run.
wine_server_hold() {
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
}

# Ends the held server, once every process of the run that uses the prefix is over, and waits
# until it is gone.
wine_server_release() {
  wineserver -k 2>/dev/null || true
  wineserver -w
}
