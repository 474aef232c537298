#!/usr/bin/env bash
# The real program on an X server with two screens (run inside scripts/with-xvfb), its dashboard
# window open and focused when a video meeting's alert falls due. The alert must cover both
# screens and be read there by OCR as it appears and 8 s later; Escape leaves it up, and a Return
# typed after its first moments acknowledges it, which the ledger records. The program's output
# holds no QML warning.
# Arguments: the hourward program.
set -euo pipefail

hourward=$1
. "$(dirname "$0")/alert_harness.sh"

home_with_meeting standup-on-x11 70
unset DBUS_SESSION_BUS_ADDRESS
screens=("$DISPLAY.0 1280x800" "$DISPLAY.1 1024x768")

started "$hourward" >"$work/hourward.log" 2>&1
hourward_pid=$!
wait_for 20 bash -c 'xwininfo -root -tree | grep -q "\"Hourward\""' ||
  fail "the dashboard window did not open"

# the alert's window covers the screen $1 of size $2
alert_on() { xwininfo -display "$1" -root -tree 2>/dev/null | grep '"Hourward meeting alert"' | grep -q "$2+0+0"; }
for screen in "${screens[@]}"; do
  # shellcheck disable=SC2086 # the display and the size
  wait_for 40 alert_on $screen || fail "the alert did not cover ${screen% *}"
done
shoot_screen() { xwd -display "${screen% *}" -root -silent >"$1"; }
for screen in "${screens[@]}"; do
  legible_soon shoot_screen "$work/first.xwd" "${screen% *}"
done
sleep 8
for screen in "${screens[@]}"; do
  shoot_screen "$work/later.xwd"
  legible "$work/later.xwd" "${screen% *}, 8 s later"
done

# The alert offers no way out by Escape: it stays up.
xdotool key Escape
sleep 1
# shellcheck disable=SC2086
alert_on ${screens[0]} && ! acknowledged || fail "Escape closed the alert"
xdotool key Return
wait_for 10 acknowledged || fail "with the dashboard open, Return did not acknowledge the alert"
# shellcheck disable=SC2086
wait_for 10 bash -c "! xwininfo -root -tree | grep -q '\"Hourward meeting alert\"'" ||
  fail "the alert stayed up once acknowledged"
qml_clean "$work/hourward.log"
kill -0 "$hourward_pid" || fail "the program ended"

echo "alert on X11: every check held"
