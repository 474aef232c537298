#!/usr/bin/env bash
# Screenshots of the real program's alert on every output or screen of the desktop it runs in,
# for scripts/previews --review: run inside scripts/with-sway (the layer-shell panels) or
# scripts/with-xvfb (the X11 panels), both of which offer a 1280x800 and a 1024x768 display, so
# the two sets compare size for size. Writes the PNG files, named DESKTOP-WIDTHxHEIGHT.png, as a
# tar stream on standard output (the folder of the caller may be closed to the test user).
# Arguments: the hourward program, and sway or xvfb.
set -euo pipefail

hourward=$1
desktop=$2
. "$(dirname "$0")/alert_harness.sh"

home_with_meeting review-shots 70
unset DBUS_SESSION_BUS_ADDRESS QT_SCALE_FACTOR
mkdir "$work/shots"
if [ "$desktop" = sway ]; then
  started wtype -s 3600000
  DISPLAY=:987 "$hourward" --background >"$work/hourward.log" 2>&1 &
  pids+=($!)
  displays=("HEADLESS-1 1280x800" "HEADLESS-2 1024x768")
  up() { grim -o "$1" "$work/probe.png" && "$(dirname "$0")/shows_alert.sh" "$work/probe.png" Standup 2>/dev/null; }
  shoot() { grim -o "$1" "$2"; }
else
  started "$hourward" --background >"$work/hourward.log" 2>&1
  displays=("$DISPLAY.0 1280x800" "$DISPLAY.1 1024x768")
  up() { xwininfo -display "$1" -root -tree 2>/dev/null | grep -q '"Hourward meeting alert"'; }
  shoot() { xwd -display "$1" -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$2"; }
fi
for display in "${displays[@]}"; do
  wait_for 40 up "${display% *}" || fail "no alert on ${display% *}"
done
# Past the first moments, as a person would see it.
sleep 2
for display in "${displays[@]}"; do
  shoot "${display% *}" "$work/shots/$desktop-${display#* }.png"
done
(cd "$work/shots" && tar -cf - ./*.png)
