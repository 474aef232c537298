#!/usr/bin/env bash
# The real program on a KDE desktop whose only calendar is in Akonadi (run inside
# scripts/with-akonadi, then scripts/with-xvfb): a video meeting 70 s away in an iCalendar file
# resource. With nothing set up, Hourward starts its KDE calendars helper, and the meeting's alert
# covers the screen a minute before the start; a Return acknowledges it. At quit the helper ends
# with the program.
# Arguments: the hourward program.
set -euo pipefail
hourward=$1
work=$(mktemp -d)
hourward_pid=
cleanup() {
  [ -n "$hourward_pid" ] && kill "$hourward_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/hourward.log" ] && { echo "--- hourward's log" >&2; cat "$work/hourward.log" >&2; }
  exit 1
}
wait_for() {
  local limit=$1
  shift
  for _ in $(seq $((limit * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

start=$(($(date +%s) + 70))
stamp() { date -u -d "@$1" +%Y%m%dT%H%M%SZ; }
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 PRODID:-//Hourward tests//EN BEGIN:VEVENT \
  UID:standup-in-akonadi DTSTAMP:"$(stamp "$start")" DTSTART:"$(stamp "$start")" \
  DTEND:"$(stamp $((start + 1800)))" SUMMARY:Standup LOCATION:https://zoom.us/j/5550100 \
  END:VEVENT END:VCALENDAR >"$work/team.ics"
printf '[General]\nPath=%s\nDisplayName=Team\n' "$work/team.ics" \
  >"$XDG_CONFIG_HOME/akonadi_ical_resource_0rc"
dbus-send --session --print-reply --dest=org.freedesktop.Akonadi.Control /AgentManager \
  org.freedesktop.Akonadi.AgentManager.createAgentInstance string:akonadi_ical_resource >/dev/null

LC_ALL=C.UTF-8 TZ=UTC "$hourward" --background >"$work/hourward.log" 2>&1 &
hourward_pid=$!

covered() { xwininfo -root -tree 2>/dev/null | grep '"Hourward meeting alert"' | grep -q '1280x800+0+0'; }
wait_for 75 covered || fail "no alert covered the screen"
shown=$(date +%s)
# Due a minute before the start; a loaded machine may take some seconds more, a refresh cycle
# (30 s) more is a meeting that reached the program late.
[ "$shown" -le $((start - 40)) ] || fail "the alert came only $((start - shown)) s before the start"
echo "the alert covered the screen $((start - shown)) s before the start"
helper=$(pgrep -P "$hourward_pid" -x hourward-akonad || true)
[ -n "$helper" ] || fail "Hourward runs no KDE calendars helper"

sleep 1.5
xdotool key --clearmodifiers Return
acknowledged() { grep -q '"acknowledged":true' "$XDG_DATA_HOME/Hourward/acknowledgments.json" 2>/dev/null; }
wait_for 10 acknowledged || fail "Return did not acknowledge the alert"

kill -TERM "$hourward_pid"
wait "$hourward_pid" || true
hourward_pid=
wait_for 10 bash -c "! kill -0 $helper 2>/dev/null" || fail "the helper outlived the program"
echo "alert from Akonadi: every check held"
