#!/usr/bin/env bash
# A second start brings the running copy's window to the front and gives it the keyboard, under a
# window manager that prevents focus stealing (mutter, headless, with its X server for the program)
# and with another program's window holding the focus. The second start carries a startup id, as
# a launcher gives it; the window manager lets the window take the focus only with it.
#
# Usage: second_start_focus.sh HOURWARD   (run under `mutter --headless --wayland -- …`, which
# sets DISPLAY and XAUTHORITY)
set -euo pipefail
program=$1
dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# A private home: nothing of the user's is read or written.
export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data \
  XDG_CACHE_HOME=$dir/cache XDG_STATE_HOME=$dir/state QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"

fail() { echo "second_start_focus: $*" >&2; exit 1; }
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
# Waits up to 20 s for the window with the focus to be called "$1".
wait_active() {
  for _ in $(seq 200); do
    [ "$(active_name)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# The X server's clock: milliseconds of the monotonic clock, as event times are.
server_time() {
  /usr/bin/python3 -c 'import time; print(int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000) & 0xffffffff)'
}

"$program" >"$dir/first.log" 2>&1 &
pids+=($!)
wait_active Hourward || fail "the first start's window never had the focus ($(active_name))"

# Another program takes the focus, as when the user works elsewhere.
xmessage -name other -title other "another program" &
pids+=($!)
wait_active other || fail "the other program's window never had the focus ($(active_name))"

# A start without proof is held back by the window manager.
"$program" >"$dir/plain.log" 2>&1 || fail "a second start ended with an error: $(cat "$dir/plain.log")"
sleep 1
echo "without a startup id the focus is on: $(active_name)"
if [ "$(active_name)" = Hourward ]; then
  xdotool search --name '^other$' windowactivate --sync 2>/dev/null || true
  wait_active other || fail "the other program's window could not take the focus back"
fi

DESKTOP_STARTUP_ID="launcher-$$-0_TIME$(server_time)" "$program" >"$dir/second.log" 2>&1 ||
  fail "the second start ended with an error: $(cat "$dir/second.log")"
wait_active Hourward || fail "the second start left the focus on: $(active_name)"
[ "$(xdotool search --onlyvisible --name '^Hourward$' | wc -l)" -eq 1 ] ||
  fail "there is not exactly one Hourward window"
echo "the second start raised the window and gave it the focus"
