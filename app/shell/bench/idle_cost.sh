#!/usr/bin/env bash
# What the running application costs while it waits: started in the tray under a private X server
# and session bus, in a private home with a calendar of 1,000 meetings over the next two weeks, it
# is left alone for a minute with its window closed, a minute with it open, and a minute after
# the window was closed again (as its close button does). Prints CPU time per minute and resident
# memory for each, and apart from them the CPU time of the helper programs it started and waited
# for (the Fantastical reader runs at every refresh that finds a cache file to read; this home
# has none, so where it shows, it was started without need).
#
#   app/shell/bench/idle_cost.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-60}

if [ "${IDLE_COST_INSIDE:-}" != yes ]; then
  export IDLE_COST_INSIDE=yes
  exec dbus-run-session -- "$root/scripts/with-xvfb" "$0" "$build" "$seconds"
fi

home=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
calendar=$XDG_DATA_HOME/Hourward/calendars/Work
mkdir -p "$calendar"

# 1,000 video meetings, one every 20 minutes from an hour from now.
now=$(date +%s)
for i in $(seq 0 999); do
  start=$(date -u -d "@$((now + 3600 + i * 1200))" +%Y%m%dT%H%M%SZ)
  end=$(date -u -d "@$((now + 5400 + i * 1200))" +%Y%m%dT%H%M%SZ)
  printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward bench//EN\r\nBEGIN:VEVENT\r\nUID:idle-%d\r\nDTSTAMP:%s\r\nDTSTART:%s\r\nDTEND:%s\r\nSUMMARY:Meeting %d\r\nLOCATION:https://zoom.us/j/555%07d\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' \
    "$i" "$start" "$start" "$end" "$i" "$i" >"$calendar/idle-$i.ics"
done

ticks=$(getconf CLK_TCK)
cpu_ms() { awk -v t="$ticks" '{ print int(($14 + $15) * 1000 / t) }' "/proc/$app/stat"; }
children_ms() { awk -v t="$ticks" '{ print int(($16 + $17) * 1000 / t) }' "/proc/$app/stat"; }
rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$app/status"; }

measure() {
  local label=$1 before after helpers_before helpers_after
  sleep 10 # let start-up, the first refresh and any drawing settle
  before=$(cpu_ms)
  helpers_before=$(children_ms)
  sleep "$seconds"
  after=$(cpu_ms)
  helpers_after=$(children_ms)
  awk -v label="$label" -v ms=$((after - before)) -v s="$seconds" -v rss="$(rss_mb)" \
    -v helpers=$((helpers_after - helpers_before)) 'BEGIN {
    printf "%-14s %6d ms CPU per minute (%.3f %% of one core), %s MB resident; helpers %d ms\n",
      label, ms * 60 / s, ms / (s * 10), rss, helpers * 60 / s }'
}

"$build/bin/hourward" --background 2>"$home/errors.log" &
app=$!
measure "window closed"
# A second start asks the running copy to open its window. On a busy machine the answer can come
# after the caller gave up waiting: the figure is taken once the window is there.
"$build/bin/hourward" || echo "(the second start got no answer in time)"
for _ in $(seq 60); do
  /usr/bin/python3 -c '
from Xlib import display
d = display.Display()
raise SystemExit(0 if any(w.get_wm_name() == "Hourward" and w.get_attributes().map_state
                          for s in range(d.screen_count())
                          for w in d.screen(s).root.query_tree().children) else 1)' && break
  sleep 1
done
measure "window open"
# Closed the way a window manager closes it: WM_DELETE_WINDOW to every top-level "Hourward" window.
/usr/bin/python3 - <<'CLOSE'
from Xlib import X, display, protocol
d = display.Display()
delete = d.intern_atom("WM_DELETE_WINDOW")
protocols = d.intern_atom("WM_PROTOCOLS")
for screen in range(d.screen_count()):
    for window in d.screen(screen).root.query_tree().children:
        if window.get_wm_name() == "Hourward":
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event)
d.flush()
CLOSE
measure "closed again"
