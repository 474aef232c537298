#!/usr/bin/env bash
# The real program on KDE Plasma (run inside `scripts/with-kwin --outputs 3`, kwin_wayland
# headless): kwin offers the layer shell, so the alert is a native overlay surface, as on sway. A
# native Wayland window has the keyboard when a video meeting's alert falls due. The alert must
# ignore a Return typed as it takes the keyboard, cover both outputs (kwin's ScreenShot2), keep
# every key from the window behind, give a panel to an output enabled while it is up and lose one
# disabled without closing (kscreen-doctor), and end on a Return typed through kwin's fake input,
# which the ledger records.
# Arguments: the hourward program, the key_recorder program, the fake_keys program.
set -euo pipefail

hourward=$1
recorder=$2
fake_keys=$3
. "$(dirname "$0")/alert_harness.sh"

here=$(dirname "$0")
share() { python3 "$here/screenshot_share.py" "$@"; }
# the alert's night backdrop, up to the warmest of the glow over it (nearly all of the picture
# but the texts and buttons), and the window behind's green
night=12100d
glow=64
green=2a7f3f
return_key=28
shot() { /usr/bin/python3 "$here/kwin_screenshot.py" "$1" "$2"; }
# What a look at one output must show while the alert is up. The captured picture stays in
# $work/now-OUTPUT.ppm for any further check of what the panel shows.
covered() { shot "$1" "$work/now-$1.ppm" && [ "$(share "$work/now-$1.ppm" $night $glow)" -ge 80 ]; }
# the window behind is on the output again (it takes about 30 % of it)
uncovered() { shot "$1" "$work/now-$1.ppm" && [ "$(share "$work/now-$1.ppm" $green)" -ge 25 ]; }
outputs() { QT_QPA_PLATFORM=wayland kscreen-doctor -o 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g'; }
output_enabled() { outputs | grep -q "^Output: [0-9]* $1 enabled"; }
output_disabled() { outputs | grep -q "^Output: [0-9]* $1 disabled"; }
set_output() { QT_QPA_PLATFORM=wayland kscreen-doctor "output.$1.$2" >/dev/null 2>&1; }

home_with_meeting standup-on-kwin 70
unset DISPLAY

# The third output is there from the start but off: switched on during the alert, it is the output
# that appears.
set_output Virtual-2 disable
wait_for 10 output_disabled Virtual-2 || fail "the third output could not be switched off"

# A headless seat has no keyboard until an input device exists: the fake device is held for the
# whole run, as a real desktop's keyboard would be; the window behind then takes the focus.
started "$fake_keys" hold
started "$recorder" "$work/keys"
wait_for 10 grep -q '^enter' "$work/keys" || fail "the test window never had the keyboard"
# kwin places the window on the output it likes; that one is watched for its return at the end,
# and the other is the one switched off during the alert.
window_output() {
  for output in Virtual-0 Virtual-1; do
    uncovered $output && { echo $output; return 0; }
  done
  return 1
}
wait_for 10 window_output >/dev/null || fail "the test window was not drawn"
behind=$(window_output)
other=Virtual-0
[ "$behind" = Virtual-0 ] && other=Virtual-1

started "$hourward" --background >"$work/hourward.log" 2>&1
hourward_pid=${pids[-1]}

# A user typing into the window behind presses Return just as the alert takes the keyboard: the
# alert's first moments ignore it. The Return counts only when it was typed well inside them.
for _ in $(seq 2000); do
  grep -q '^leave' "$work/keys" && break
  sleep 0.02
done
grep -q '^leave' "$work/keys" || fail "the window behind kept the keyboard"
taken=$(date +%s%N)
"$fake_keys" $return_key
typed_ms=$((($(date +%s%N) - taken) / 1000000))
keys_before=$(keys_typed)

early_return_closed="a Return typed ${typed_ms} ms after the alert took the keyboard closed it"
if ! wait_for 10 covered "$behind"; then
  [ "$typed_ms" -lt 500 ] && acknowledged && fail "$early_return_closed"
  fail "the alert did not cover $behind"
fi
wait_for 5 covered "$other" || fail "the alert did not cover $other"
if [ "$typed_ms" -lt 500 ]; then
  sleep 1
  covered "$behind" && ! acknowledged || fail "$early_return_closed"
else
  echo "the early Return took ${typed_ms} ms to type; its check is left out this run"
fi

# What is shown can be read, on both outputs, as it appears and once the glow has breathed.
shoot_output() { shot "$output" "$1"; }
for output in "$behind" "$other"; do
  legible_soon shoot_output "$work/first-$output.ppm" "$output"
done
sleep 8
for output in "$behind" "$other"; do
  shot "$output" "$work/later-$output.ppm"
  legible "$work/later-$output.ppm" "$output, 8 s later"
done

# An output switched on while the alert is up gets its panel; one switched off loses it, and the
# alert stays.
set_output Virtual-2 enable
wait_for 10 output_enabled Virtual-2 || fail "the third output could not be switched on"
wait_for 10 covered Virtual-2 || fail "the output switched on got no panel"
set_output "$other" disable
wait_for 10 output_disabled "$other" || fail "$other could not be switched off"
sleep 1
kill -0 "$hourward_pid" || fail "the program ended when an output went"
covered "$behind" || fail "the alert closed when an output went"
covered Virtual-2 || fail "the alert left the third output when $other went"

# The guard has long passed: Return acknowledges.
"$fake_keys" $return_key
wait_for 10 uncovered "$behind" || fail "Return did not close the alert"
[ "$(keys_typed)" = "$keys_before" ] || fail "keys reached the window behind the alert"
wait_for 5 acknowledged || fail "the ledger has no acknowledgment of the meeting"
kill -0 "$hourward_pid" || fail "the program ended"
qml_clean "$work/hourward.log"
kill -TERM "$hourward_pid"
wait "$hourward_pid" || true

# With the dashboard open when the alert comes, the alert still has the keyboard.
escape_key=1
home_with_meeting standup-with-dashboard-on-kwin 70
"$hourward" >"$work/hourward.log" 2>&1 &
hourward_pid=$!
pids+=("$hourward_pid")
wait_for 40 covered "$behind" || fail "the alert did not cover $behind over the dashboard"
output=$behind
legible_soon shoot_output "$work/dashboard.ppm" "$behind over the dashboard"
sleep 1.5
# The alert offers no way out by Escape: it stays up.
"$fake_keys" $escape_key
sleep 1
covered "$behind" && ! acknowledged || fail "Escape closed the alert"
"$fake_keys" $return_key
wait_for 10 acknowledged || fail "with the dashboard open, Return did not acknowledge the alert"
qml_clean "$work/hourward.log"
kill -0 "$hourward_pid" || fail "the program ended"
echo "alert on kwin: every check held"
