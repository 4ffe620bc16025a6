#!/usr/bin/env bash
# The two downloads for Windows users, from a built zerlith.exe and zerlith-report.exe, with
# Debian's tools (the mingw strip, zip, makensis from the nsis package):
#   zerlith-VERSION-windows-x86.zip        the portable folder Zerlith\: the stripped programs,
#                                          an empty data\, README.txt and LICENSE.txt
#   zerlith-VERSION-windows-x86-setup.exe  the per-user installer of the same files (zerlith.nsi)
# Texts for Windows have CR LF line ends; README.txt, with Chinese, is UTF-8 with a BOM so
# that Notepad shows it right on any code page.
#   usage: make_packages.sh zerlith.exe zerlith-report.exe STRIP VERSION FILE_VERSION OUTPUT_FOLDER
set -euo pipefail
if [ $# -ne 6 ]; then
  echo "usage: $0 zerlith.exe zerlith-report.exe STRIP VERSION FILE_VERSION OUTPUT_FOLDER" >&2
  exit 2
fi
program="$1" report_program="$2" strip="$3" version="$4" file_version="$5" out="$6"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
name="zerlith-$version-windows-x86"

windows_text() {
  sed -e 's/\r$//' -e 's/$/\r/'
}

stage="$out/stage"
rm -rf "$stage" "$out/$name.zip" "$out/$name-setup.exe"
mkdir -p "$stage/Zerlith/data"
"$strip" -o "$stage/Zerlith/zerlith.exe" "$program"
"$strip" -o "$stage/Zerlith/zerlith-report.exe" "$report_program"
{
  printf '\xef\xbb\xbf'
  sed "s/@VERSION@/$version/g" "$here/README.txt" | windows_text
} >"$stage/Zerlith/README.txt"
windows_text <"$root/LICENSE" >"$stage/Zerlith/LICENSE.txt"

(cd "$stage" && zip -q -X -r "../$name.zip" Zerlith)

makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DFILE_VERSION="$file_version" -DSTAGE="$stage/Zerlith" \
  -DICON="$root/src/shell/win32/zerlith.ico" -DOUTFILE="$out/$name-setup.exe" \
  "$here/zerlith.nsi"
echo "Windows packages: $out/$name.zip $out/$name-setup.exe"
