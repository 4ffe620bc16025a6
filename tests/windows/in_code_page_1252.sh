#!/usr/bin/env bash
# Runs a Windows test program under Wine with the ANSI code page 1252: ZERLITH_WINE_CODEPAGE=1252
# gives it a prefix of its own beside the build's (scripts/wine_prefix.sh), whose wineserver is
# held for this run alone (the tests that use that prefix run one at a time); the program is
# told the code page it must find (ZERLITH_EXPECT_ACP), so that a prefix that gave another
# fails the test instead of passing it unseen.
#   usage: in_code_page_1252.sh build-folder/wineprefix program.exe [arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

export ZERLITH_WINE_CODEPAGE=1252 ZERLITH_EXPECT_ACP=1252
# shellcheck source=../../scripts/wine_prefix.sh
. "$root/scripts/wine_prefix.sh"
wine_environment "${ZERLITH_WINEPREFIX:-$1}"
shift
wine_server_hold
trap wine_server_release EXIT
status=0
env LC_ALL="$wine_locale" wine "$@" || status=$?
exit "$status"
