# Sourced by the tests that drive a real program with xdotool: a virtual display of their own
# (Xvfb with openbox, as users have a window manager), a stand-in for the desktop's browser
# that records what it is asked to open, and waiting for a condition. The caller keeps the
# background processes in the array `pids` and ends them; `work` is its scratch folder.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to two minutes for a condition (a command) to hold.
wait_for() {
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    sleep 0.2
  done
  return 1
}

# shellcheck source=scripts/virtual_desktop.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_desktop.sh"

# DISPLAY becomes a desktop of the test's own (scripts/virtual_desktop.sh: Xvfb with openbox);
# its processes join `pids`, and the test's own EXIT trap, which ends them, stays in place.
start_test_desktop() {
  local test_trap
  test_trap="$(trap -p EXIT)"
  start_virtual_desktop
  pids+=("${virtual_desktop_pids[@]}")
  eval "${test_trap:-trap - EXIT}"
}

# xdg-open, which Wine's browser calls, becomes a stand-in that appends its arguments to
# $work/opened.txt: the tests reach no address.
record_opened_pages() {
  mkdir -p "$work/bin"
  cat >"$work/bin/xdg-open" <<OPEN
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened.txt"
OPEN
  chmod +x "$work/bin/xdg-open"
  export PATH="$work/bin:$PATH"
}
