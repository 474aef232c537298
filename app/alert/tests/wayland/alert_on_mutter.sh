#!/usr/bin/env bash
# The real program on GNOME (run inside scripts/with-mutter, mutter headless with its XWayland):
# mutter offers no layer shell, so the alert is drawn through XWayland. A native Wayland window
# has the keyboard when a video meeting's alert falls due. The alert must cover the monitor, take
# the keyboard from the window behind, be read by OCR as it appears and 8 s later, and end on a
# Return typed through mutter's remote-desktop keyboard, which the ledger records; the window
# behind receives no key. Then the same with the dashboard window open and focused as the alert
# comes: Escape leaves it up, Return acknowledges it. The program's output holds no QML warning.
# Arguments: the hourward program, the key_recorder program, the mutter_keys program.
set -euo pipefail

hourward=$1
recorder=$2
keyboard=$3
. "$(dirname "$0")/alert_harness.sh"

home_with_meeting standup-on-mutter 70

# A headless mutter has no keyboard until a remote-desktop session types its first key; the
# session is held for the whole run and types the names written to it.
mkfifo "$work/type"
exec 3<>"$work/type"
# (not through `started`: a command put in the background there reads nothing)
"$keyboard" <&3 >"$work/typed" 2>&1 &
pids+=($!)
wait_for 10 grep -q '^ready' "$work/typed" || fail "no remote-desktop keyboard: $(cat "$work/typed")"
type_key() {
  local before
  before=$(grep -c '^typed' "$work/typed" || true)
  echo "$1" >&3
  wait_for 15 bash -c "[ \$(grep -c '^typed' '$work/typed') -gt $before ]" || fail "could not type $1: $(cat "$work/typed")"
}
type_key a

started "$recorder" "$work/keys"
wait_for 10 grep -q '^enter' "$work/keys" || fail "the test window never had the keyboard"
type_key a
wait_for 5 grep -q '^key' "$work/keys" || fail "the window behind received no key of its own"
sleep 0.5
keys_before=$(keys_typed)

started "$hourward" --background >"$work/hourward.log" 2>&1
hourward_pid=$!

# The alert is an X window covering the monitor (1280x800).
alert_up() {
  xwininfo -root -tree 2>/dev/null | grep '"Hourward meeting alert"' | grep -q '1280x800+0+0'
}
wait_for 40 alert_up || fail "the alert did not cover the monitor"
wait_for 5 grep -q '^leave' "$work/keys" || fail "the window behind kept the keyboard"
# the alert's window as XWayland draws it, into the file $1
alert_shot() {
  local id
  id=$(xwininfo -root -tree | grep '"Hourward meeting alert"' | grep '1280x800+0+0' | awk '{print $1}')
  xwd -id "$id" -silent >"$1"
}
legible_soon alert_shot "$work/first.xwd" "the monitor"
sleep 8
alert_shot "$work/later.xwd"
legible "$work/later.xwd" "the monitor, 8 s later"

# After the guard's quiet time, Return acknowledges. XWayland first took a keyboard when the
# remote-desktop session made one, and the first key it receives only brings it that keyboard's
# map (a session's real keyboard exists long before); that key is one the alert ignores.
sleep 1.5
type_key a
sleep 1
type_key Return
wait_for 10 acknowledged || fail "Return did not acknowledge the alert"
wait_for 5 bash -c '! xwininfo -root -tree | grep -q "Hourward meeting alert.*1280x800+0+0"' ||
  fail "the alert stayed up after it was acknowledged"
[ "$(keys_typed)" = "$keys_before" ] || fail "keys reached the window behind the alert"
qml_clean "$work/hourward.log"
kill -0 "$hourward_pid" || fail "the program ended"
kill -TERM "$hourward_pid"
wait "$hourward_pid" || true

# With the dashboard open and focused when the alert comes, the alert still has the keyboard.
home_with_meeting standup-with-dashboard 70
started "$hourward" >"$work/hourward.log" 2>&1
hourward_pid=$!
wait_for 20 bash -c 'xwininfo -root -tree | grep -q "\"Hourward\""' ||
  fail "the dashboard window did not open"
wait_for 40 alert_up || fail "the alert did not cover the monitor over the dashboard"
sleep 1.5
legible_soon alert_shot "$work/dashboard.xwd" "the monitor over the dashboard"
# The alert offers no way out by Escape: it stays up.
type_key Escape
sleep 1
alert_up && ! acknowledged || fail "Escape closed the alert"
type_key Return
wait_for 10 acknowledged || fail "with the dashboard open, Return did not acknowledge the alert"
qml_clean "$work/hourward.log"
kill -0 "$hourward_pid" || fail "the program ended"

echo "alert on mutter: every check held"
