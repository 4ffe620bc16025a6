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

# DISPLAY becomes a new Xvfb on the first free display number, with openbox on it. X clients
# reach it through its abstract socket, so it also serves a network namespace it started in.
start_virtual_desktop() {
  local number=99
  while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
  done
  export DISPLAY=":$number"
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  wait_for xdotool getdisplaygeometry >/dev/null 2>&1 || fail "no display"
  openbox >/dev/null 2>&1 &
  pids+=($!)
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
