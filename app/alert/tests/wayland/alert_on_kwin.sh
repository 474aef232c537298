#!/usr/bin/env bash
# The real program on KDE Plasma (run inside scripts/with-kwin, kwin_wayland headless): kwin
# offers the layer shell, so the alert is a native overlay surface, as on sway. A native Wayland
# window has the keyboard when a video meeting's alert falls due; the alert must take the keyboard
# from it and end on a Return typed through the virtual keyboard, which the ledger records, and
# the window behind receives no key. Skipped (status 77) where kwin offers ordinary programs no
# virtual keyboard, as Plasma 5.27 does not. kwin has no screenshot protocol for ordinary
# programs either, so coverage is proven on sway, through the same protocol.
# Arguments: the hourward program, the key_recorder program.
set -euo pipefail

hourward=$1
recorder=$2
. "$(dirname "$0")/alert_harness.sh"

# A virtual keyboard held for the whole run gives the seat its keyboard.
wtype -s 3600000 2>"$work/wtype" &
pids+=($!)
sleep 1
if grep -q 'does not support the virtual keyboard' "$work/wtype"; then
  echo "SKIPPED: this kwin offers no virtual keyboard to programs, so no key can be typed" >&2
  exit 77
fi

home_with_meeting standup-on-kwin 70
started "$recorder" "$work/keys"
wait_for 10 grep -q '^enter' "$work/keys" || fail "the test window never had the keyboard"
started "$hourward" --background >"$work/hourward.log" 2>&1
hourward_pid=$!
wait_for 40 grep -q '^leave' "$work/keys" || fail "the alert did not take the keyboard"
sleep 1.5
wtype -k Return
wait_for 10 acknowledged || fail "Return did not acknowledge the alert"
[ "$(keys_typed)" = 0 ] || fail "keys reached the window behind the alert"
kill -0 "$hourward_pid" || fail "the program ended"
echo "alert on kwin: every check held" >&2
