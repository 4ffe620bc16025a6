#!/usr/bin/env bash
# Runs a Windows test program under Wine (scripts/wine_run.sh) with ZERLITH_SMALL_DISK naming,
# through Wine's drive Z:, a tmpfs of 256 KiB mounted for the run and unmounted after it.
# Mounting needs root: otherwise, or where mounting is not permitted, the test is skipped
# (exit 77).
#   usage: on_a_small_disk.sh program.exe [arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: mounting a tmpfs needs root"
  exit 77
fi
disk="$(mktemp -d)"
cleanup() {
  umount "$disk" 2>/dev/null || true
  rmdir "$disk"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=256k,mode=0777 tmpfs "$disk"; then
  echo "skipped: mounting a tmpfs is not permitted here"
  exit 77
fi
status=0
ZERLITH_SMALL_DISK="Z:${disk//\//\\}" "$root/scripts/wine_run.sh" "$@" || status=$?
exit "$status"
