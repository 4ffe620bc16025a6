#!/usr/bin/env bash
# Installs Zerlith for the user who runs it, as a per-user desktop program:
#   PREFIX/lib/zerlith/zerlith   the program, the report program zerlith-report, and beside them
#   PREFIX/lib/zerlith/data/     its data folder (domain list, reports, pause), the user's own
#   PREFIX/bin/zerlith           the launcher, a link to the program (and bin/zerlith-report)
#   PREFIX/share/...             desktop entry, icons, AppStream metadata, licence
# The program keeps its data beside its own file, so it is never installed into a folder the
# user cannot write: run this as yourself; it asks sudo only for the Debian packages.
#
# Usage: scripts/install.sh [--prefix DIR] [--uninstall] [--build-dir DIR]
#   --prefix DIR     where to install (default ~/.local)
#   --uninstall      removes what was installed into the prefix, all but the data folder
#   --build-dir DIR  installs what is built in DIR as it is, instead of building a Release
#                    build in build-release
set -euo pipefail

caller_folder=$PWD
cd "$(dirname "$0")/.."
checkout=$PWD

# What the program needs to run, and what building it needs (Debian 12).
runtime_packages=(
  libqt6widgets6 qt6-qpa-plugins libcurl4 libboost-regex1.74.0 libfontconfig1
  fonts-arphic-uming xdg-utils
)
build_packages=(
  g++ cmake ninja-build pkg-config
  libboost-regex-dev libcurl4-openssl-dev qt6-base-dev qt6-svg-dev libfontconfig-dev
)

prefix="$HOME/.local"
uninstall=false
build_dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="${2:?--prefix needs a folder}"; shift 2 ;;
    --uninstall) uninstall=true; shift ;;
    --build-dir) build_dir="${2:?--build-dir needs a folder}"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
prefix=$(cd "$caller_folder" && realpath -m -- "$prefix")
[ -n "$build_dir" ] && build_dir=$(cd "$caller_folder" && realpath -m -- "$build_dir")

program_folder="$prefix/lib/zerlith"
data_folder="$program_folder/data"
installed_list="$program_folder/installed-files.txt"

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  fail "run it as yourself, without sudo: the program keeps its data in its own folder," \
    "which must be yours (it asks sudo only for the packages it needs)"
fi

ensure_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "these packages are missing and there is no sudo:" \
      "${missing[*]}"
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# The folders a removal leaves standing even when empty: other programs use them too.
is_shared_folder() {
  case "$1" in
    "$prefix" | "$prefix/bin" | "$prefix/lib" | "$prefix/share" | "$prefix/share/applications" | \
      "$prefix/share/metainfo" | "$prefix/share/icons" | "$prefix/share/icons/hicolor" | \
      "$prefix/share/doc") return 0 ;;
  esac
  return 1
}

remove_installed() {
  [ -f "$installed_list" ] || fail "nothing to uninstall in $prefix: $installed_list is missing"
  local paths path target folder
  mapfile -t paths <"$installed_list"
  for path in "${paths[@]}"; do
    case "$path" in
      "" | /* | ../* | */../* | */..) continue ;;
      lib/zerlith/data | lib/zerlith/data/*) continue ;; # the user's, never removed
    esac
    target="$prefix/$path"
    [ -L "$target" ] || [ -f "$target" ] || continue
    rm -f -- "$target"
    echo "Removed $target"
    folder=$(dirname -- "$target")
    while [ "$folder" != "$data_folder" ] && ! is_shared_folder "$folder" &&
      rmdir -- "$folder" 2>/dev/null; do
      folder=$(dirname -- "$folder")
    done
  done
  echo
  echo "Zerlith is uninstalled from $prefix."
  if [ -n "$(ls -A -- "$data_folder" 2>/dev/null)" ]; then
    echo "Your data remain in $data_folder:"
    ls -l -- "$data_folder"
  elif [ -d "$data_folder" ]; then
    echo "The data folder stays, empty: $data_folder"
  fi
}

if $uninstall; then
  remove_installed
  exit 0
fi

# The nearest folder that exists must be writable by the user: no sudo for the install.
existing=$prefix
while [ ! -e "$existing" ]; do existing=$(dirname -- "$existing"); done
for folder in "$existing" "$program_folder" "$data_folder"; do
  if [ -e "$folder" ] && [ ! -w "$folder" ]; then
    fail "$folder is not writable by $(id -un): install into a folder of your own" \
      "(the default is ~/.local); the program saves its data beside itself"
  fi
done

ensure_packages "${runtime_packages[@]}"
if [ -z "$build_dir" ]; then
  build_dir="$checkout/build-release"
  ensure_packages "${build_packages[@]}"
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$checkout" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DZERLITH_BUILD_TESTS=OFF -DZERLITH_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$build_dir" -j "$(nproc)"
fi
[ -f "$build_dir/CMakeCache.txt" ] || fail "$build_dir is no build folder"

cmake --install "$build_dir" --prefix "$prefix" --strip

echo
echo "Zerlith is installed for $(id -un) in $prefix:"
echo "  the program and its data folder: $program_folder, $data_folder"
echo "  the launcher: $prefix/bin/zerlith, and Zerlith in the desktop's menu"
echo "  the reports as a table and a page: $prefix/bin/zerlith-report (the menu entry's"
echo "  action \"Export report\"), written into $program_folder/reports"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "  ($prefix/bin is not on your PATH: start it from the menu or by its full path)" ;;
esac
echo "To uninstall: bash $checkout/scripts/install.sh --uninstall$([ "$prefix" = "$HOME/.local" ] || printf ' --prefix %q' "$prefix")"
