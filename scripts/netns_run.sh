#!/usr/bin/env bash
# Runs a command in a network namespace of its own whose hosts file maps the given host
# names to 127.0.0.1, so that a program that asks for those hosts (the lookups' services)
# reaches a test server on loopback, and nothing else. Needs root (unshare).
#   scripts/netns_run.sh --host NAME [--host NAME...] -- COMMAND [ARGUMENTS...]
# The X display, if any, stays reachable through its socket in /tmp/.X11-unix.
set -euo pipefail

hosts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --host) hosts+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 --host NAME... -- COMMAND..." >&2; exit 2 ;;
  esac
done
if [ $# -eq 0 ] || [ ${#hosts[@]} -eq 0 ]; then
  echo "usage: $0 --host NAME... -- COMMAND..." >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: a network namespace needs root" >&2
  exit 77
fi

hosts_file="$(mktemp)"
trap 'rm -f "$hosts_file"' EXIT
{
  echo "127.0.0.1 localhost"
  echo "127.0.0.1 ${hosts[*]}"
} >"$hosts_file"

# In the namespace: loopback up, the hosts file over /etc/hosts (in a private mount
# namespace, so the machine's own file stays as it is), then the command.
unshare --net --mount --propagation private -- bash -c '
  set -euo pipefail
  hosts_file="$1"; shift
  ip link set lo up
  mount --bind "$hosts_file" /etc/hosts
  exec "$@"
' netns_run "$hosts_file" "$@"
