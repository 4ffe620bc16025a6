#!/usr/bin/env bash
# Runs ctest over the cross build's tests (the arguments are ctest's) with the prefix named by
# ZERLITH_WINEPREFIX served by one wineserver from before the tests are listed until the last
# has ended, and Wine's own processes of that prefix (services, the desktop) started apart
# from any test, on the display of the run. Needs a display (windows.sh gives one).
#
# Why: a wineserver ends a few seconds after its last client, and as it ends it closes its
# listening socket; a client whose connection was queued at that moment is reset ("wine client
# error:0: recvmsg: Connection reset by peer") and its test fails. And Wine's own processes,
# which the first client of a server starts, inherit that client's output: ctest waited for a
# test whose output they held open until the server ended, meanwhile the other tests went on
# and the server ended under them. Held, the server never ends during the run; started apart,
# Wine's processes hold nothing of ctest's.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

: "${ZERLITH_WINEPREFIX:?set ZERLITH_WINEPREFIX to the prefix of the run}"
# shellcheck source=wine_prefix.sh
. "$here/wine_prefix.sh"
wine_environment "$ZERLITH_WINEPREFIX"
wine_server_hold
trap wine_server_release EXIT
env LC_ALL="$wine_locale" wine cmd /c exit </dev/null >/dev/null 2>&1

ctest "$@"
