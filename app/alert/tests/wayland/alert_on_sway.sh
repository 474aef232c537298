#!/usr/bin/env bash
# The real program on a wlroots desktop (run inside scripts/with-sway): a native Wayland window
# holds the keyboard, XWayland refuses connections, and a video meeting's alert falls due. The
# alert must ignore a Return typed as it takes the keyboard, cover both outputs and be read there
# by OCR as it appears and 8 s later, keep every key from the window behind, give a panel to an
# output added while it is up (drawn anew when its scale changes) and lose one whose output goes
# without closing, and end on a Return
# typed through the virtual keyboard, which the ledger records. Then the same with the dashboard
# window open and focused as the alert comes: Escape leaves the alert up, Return acknowledges it.
# The program's output holds no QML warning. Then, with no display at all, the program keeps
# running and says so once.
# Arguments: the hourward program, the key_recorder program.
set -euo pipefail

hourward=$1
recorder=$2
. "$(dirname "$0")/alert_harness.sh"

share() { python3 "$(dirname "$0")/screenshot_share.py" "$@"; }
# the alert's night backdrop, up to the warmest of the glow over it (nearly all of the picture
# but the texts and buttons), and the window behind's green
night=12100d
glow=64
green=2a7f3f
shot() { grim -t ppm -o "$1" "$2"; }
covered() { shot "$1" "$work/now-$1.ppm" && [ "$(share "$work/now-$1.ppm" $night $glow)" -ge 80 ]; }
not_covered() { ! covered "$1"; }
# the window behind fills the output again
uncovered() { shot "$1" "$work/now-$1.ppm" && [ "$(share "$work/now-$1.ppm" $green)" -ge 80 ]; }
home_with_meeting standup-on-sway 70
unset DBUS_SESSION_BUS_ADDRESS

# A headless seat has no keyboard at all until a virtual keyboard exists, so one is held for the
# whole run, as a real desktop's keyboard would be; the window behind then takes the focus.
started wtype -s 3600000
wait_for 10 bash -c 'swaymsg -t get_inputs | grep -q "\"type\": \"keyboard\""' ||
  fail "the seat never got a keyboard"
started "$recorder" "$work/keys"
wait_for 10 grep -q '^enter' "$work/keys" || fail "the test window never had the keyboard"
wait_for 10 uncovered HEADLESS-1 || fail "the test window was not drawn on HEADLESS-1"

# XWayland refusing: a display no server listens on.
DISPLAY=:987 "$hourward" --background >"$work/hourward.log" 2>&1 &
hourward_pid=$!
pids+=("$hourward_pid")

# A user typing into the window behind presses Return just as the alert takes the keyboard: the
# alert's first moments ignore it. The Return counts only when it was typed well inside them.
for _ in $(seq 2000); do
  grep -q '^leave' "$work/keys" && break
  sleep 0.02
done
grep -q '^leave' "$work/keys" || fail "the window behind kept the keyboard"
taken=$(date +%s%N)
wtype -k Return
typed_ms=$((($(date +%s%N) - taken) / 1000000))
keys_before=$(keys_typed)

early_return_closed="a Return typed ${typed_ms} ms after the alert took the keyboard closed it"
if ! wait_for 10 covered HEADLESS-1; then
  [ "$typed_ms" -lt 500 ] && acknowledged && fail "$early_return_closed"
  fail "the alert did not cover HEADLESS-1"
fi
wait_for 5 covered HEADLESS-2 || fail "the alert did not cover HEADLESS-2"
if [ "$typed_ms" -lt 500 ]; then
  sleep 1
  covered HEADLESS-1 && ! acknowledged || fail "$early_return_closed"
else
  echo "the early Return took ${typed_ms} ms to type; its check is left out this run"
fi
grep -q 'refused the connection; Hourward runs natively on Wayland' "$work/hourward.log" ||
  fail "no warning about the refusing X display"

# What is shown can be read, on both outputs, as it appears and once the glow has breathed.
shoot_output() { grim -o "$output" "$1"; }
for output in HEADLESS-1 HEADLESS-2; do
  legible_soon shoot_output "$work/first-$output.png" "$output"
done
sleep 8
for output in HEADLESS-1 HEADLESS-2; do
  grim -o "$output" "$work/later-$output.png"
  legible "$work/later-$output.png" "$output, 8 s later"
done

# An output added while the alert is up gets its panel; one removed loses it, the alert stays.
swaymsg -q create_output
wait_for 10 bash -c 'swaymsg -t get_outputs | grep -q HEADLESS-3' || fail "no third output"
wait_for 5 covered HEADLESS-3 || fail "the added output got no panel"
# At twice the pixel density the panel is laid out anew, at the output's new logical size, and
# drawn at its full resolution.
swaymsg -q output HEADLESS-3 scale 2
sleep 1.5
grim -o HEADLESS-3 "$work/scaled.png"
legible "$work/scaled.png" "HEADLESS-3 at scale 2"
swaymsg -q output HEADLESS-2 disable
sleep 1
kill -0 "$hourward_pid" || fail "the program ended when an output went"
covered HEADLESS-1 || fail "the alert closed when an output went"

# The guard has long passed: Return acknowledges.
wtype -k Return
wait_for 10 uncovered HEADLESS-1 || fail "Return did not close the alert"
[ "$(keys_typed)" = "$keys_before" ] || fail "keys reached the window behind the alert"

wait_for 5 acknowledged || fail "the ledger has no acknowledgment of the meeting"
qml_clean "$work/hourward.log"
kill -0 "$hourward_pid" || fail "the program ended"
kill -TERM "$hourward_pid"
wait "$hourward_pid" || true

# With the dashboard open and focused when the alert comes, the alert still has the keyboard.
swaymsg -q output HEADLESS-2 enable
home_with_meeting standup-with-dashboard 70
DISPLAY=:987 "$hourward" >"$work/hourward.log" 2>&1 &
hourward_pid=$!
pids+=("$hourward_pid")
wait_for 20 bash -c "swaymsg -t get_tree | grep -q dev.hourward.Hourward" ||
  fail "the dashboard window did not open"
wait_for 40 covered HEADLESS-1 || fail "the alert did not cover HEADLESS-1 over the dashboard"
output=HEADLESS-1
legible_soon shoot_output "$work/dashboard.png" "HEADLESS-1 over the dashboard"
sleep 1.5
# The alert offers no way out by Escape: it stays up.
wtype -k Escape
sleep 1
covered HEADLESS-1 && ! acknowledged || fail "Escape closed the alert"
wtype -k Return
wait_for 10 acknowledged || fail "with the dashboard open, Return did not acknowledge the alert"
wait_for 10 not_covered HEADLESS-1 || fail "the alert stayed up once acknowledged"
qml_clean "$work/hourward.log"
kill -0 "$hourward_pid" || fail "the program ended"
kill -TERM "$hourward_pid"
wait "$hourward_pid" || true

# No display at all: the program keeps running and warns once.
started env -u WAYLAND_DISPLAY DISPLAY=:987 "$hourward" --background >"$work/headless.log" 2>&1
headless_pid=$!
sleep 4
kill -0 "$headless_pid" || { cat "$work/headless.log" >&2; fail "the program ended without a display"; }
[ "$(grep -c 'No display can be reached' "$work/headless.log")" = 1 ] ||
  { cat "$work/headless.log" >&2; fail "not one warning about the missing display"; }
kill -TERM "$headless_pid"

echo "alert on sway: every check held"
