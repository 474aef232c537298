#!/usr/bin/env bash
# The alert's own Wayland connection lost while the alert is up (run inside scripts/with-sway):
# the program reaches sway through a socket that forwards to it and then cuts every connection,
# as a restarting compositor does. The alert must leave the output, come back on its own within
# a few seconds over a new connection, legible, and end on a Return, which the ledger records;
# the program keeps running and prints no QML warning. Qt itself draws off screen here, so only
# the alert's connection goes through the cut.
# Arguments: the hourward program.
set -euo pipefail

hourward=$1
. "$(dirname "$0")/alert_harness.sh"

# Nothing but the desktop's dark background is behind the alert, so it counts as shown when OCR
# reads it.
covered() { grim -o HEADLESS-1 "$work/now.png" && alert_read "$work/now.png" 2>/dev/null; }
not_covered() { ! covered; }
home_with_meeting standup-reconnecting 70
unset DBUS_SESSION_BUS_ADDRESS

started wtype -s 3600000
"$(dirname "$0")/severing_proxy.py" "$XDG_RUNTIME_DIR/wayland-cut" \
  "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" >"$work/proxy" 2>&1 &
proxy_pid=$!
pids+=("$proxy_pid")
wait_for 10 grep -q listening "$work/proxy" || fail "the proxy did not start: $(cat "$work/proxy")"

WAYLAND_DISPLAY=wayland-cut QT_QPA_PLATFORM=offscreen DISPLAY=:987 \
  "$hourward" --background >"$work/hourward.log" 2>&1 &
hourward_pid=$!
pids+=("$hourward_pid")
wait_for 40 covered || fail "the alert did not cover HEADLESS-1"

accepted=$(grep -c '^accepted' "$work/proxy")
kill -USR1 "$proxy_pid"
wait_for 5 grep -q '^cut' "$work/proxy" || fail "the proxy cut nothing: $(cat "$work/proxy")"
wait_for 10 not_covered || fail "the alert stayed on screen with its connection cut"
wait_for 10 grep -q 'connection to the Wayland compositor was lost' "$work/hourward.log" ||
  fail "no word of the lost connection; the proxy: $(tr "\n" " " <"$work/proxy")"
wait_for 10 bash -c "[ \$(grep -c '^accepted' '$work/proxy') -gt $accepted ]" ||
  fail "the program did not connect again"
wait_for 10 covered || fail "the alert did not come back after its connection was lost"
sleep 1
wtype -k Return
wait_for 10 acknowledged || fail "Return did not acknowledge the alert that came back"
wait_for 10 not_covered || fail "the alert stayed up once acknowledged"
qml_clean "$work/hourward.log"
kill -0 "$hourward_pid" || fail "the program ended"

echo "alert reconnecting on sway: every check held"
