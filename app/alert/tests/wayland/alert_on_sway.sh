#!/usr/bin/env bash
# The real program on a wlroots desktop (run inside scripts/with-sway): a native Wayland window
# holds the keyboard, XWayland refuses connections, and a video meeting's alert falls due. The
# alert must cover both outputs, keep every key from the window behind, give a panel to an output
# added while it is up and lose one whose output goes without closing, and end on a Return typed
# through the virtual keyboard, which the ledger records. Then, with no display at all, the
# program keeps running and says so once.
# Arguments: the hourward program, the key_recorder program.
set -euo pipefail

hourward=$1
recorder=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/hourward.log" ] && { echo "--- hourward's log" >&2; cat "$work/hourward.log" >&2; }
  [ -f "$work/keys" ] && { echo "--- keys the window behind received" >&2; cat "$work/keys" >&2; }
  exit 1
}

# waits up to $1 seconds for the command after it to succeed
wait_for() {
  local limit=$1
  shift
  for _ in $(seq $((limit * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# the share of pixels in which two screenshots of one output differ, in percent
changed() {
  python3 - "$1" "$2" <<'PY'
import sys
def pixels(path):
    data = open(path, 'rb').read()
    # P6 header: magic, width, height, maximum, each followed by white space
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at+1].isspace(): at += 1
        start = at
        while not data[at:at+1].isspace(): at += 1
        fields.append(data[start:at])
    return data[at+1:]
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
if len(a) != len(b): print(100); sys.exit()
step = 3 * 97  # every 97th pixel is plenty
same = sum(1 for i in range(0, len(a) - 2, step) if a[i:i+3] == b[i:i+3])
total = len(range(0, len(a) - 2, step))
print(100 * (total - same) // total)
PY
}
shot() { grim -t ppm -o "$1" "$2"; }
covered() { shot "$1" "$work/now-$1.ppm" && [ "$(changed "$work/before-$1.ppm" "$work/now-$1.ppm")" -ge 90 ]; }
uncovered() { shot "$1" "$work/now-$1.ppm" && [ "$(changed "$work/before-$1.ppm" "$work/now-$1.ppm")" -le 2 ]; }
keys_typed() { grep -c '^key ' "$work/keys" || true; }

# A private home whose calendar holds one video meeting starting in 70 seconds: its alert falls
# due ten seconds from now.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache LC_ALL=C.UTF-8 TZ=UTC
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_DATA_HOME/Hourward/calendars/Work"
start=$(date -u -d "@$(($(date +%s) + 70))" +%Y%m%dT%H%M%SZ)
end=$(date -u -d "@$(($(date +%s) + 1870))" +%Y%m%dT%H%M%SZ)
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 PRODID:-//Hourward tests//EN BEGIN:VEVENT \
  UID:standup-on-sway DTSTAMP:"$start" DTSTART:"$start" DTEND:"$end" SUMMARY:Standup \
  LOCATION:https://zoom.us/j/5550100 END:VEVENT END:VCALENDAR \
  >"$XDG_DATA_HOME/Hourward/calendars/Work/standup.ics"

"$recorder" "$work/keys" &
pids+=($!)
wait_for 10 grep -q '^enter' "$work/keys" || fail "the test window never had the keyboard"
for output in HEADLESS-1 HEADLESS-2; do shot "$output" "$work/before-$output.ppm"; done

# XWayland refusing: a display no server listens on.
DISPLAY=:987 "$hourward" --background >"$work/hourward.log" 2>&1 &
hourward_pid=$!
pids+=("$hourward_pid")

wait_for 40 covered HEADLESS-1 || fail "the alert did not cover HEADLESS-1"
wait_for 5 covered HEADLESS-2 || fail "the alert did not cover HEADLESS-2"
grep -q '^leave' "$work/keys" || fail "the window behind kept the keyboard"
grep -q 'refused the connection; Hourward runs natively on Wayland' "$work/hourward.log" ||
  fail "no warning about the refusing X display"

# An output added while the alert is up gets its panel; one removed loses it, the alert stays.
swaymsg -q create_output
wait_for 10 bash -c 'swaymsg -t get_outputs | grep -q HEADLESS-3' || fail "no third output"
sleep 1
shot HEADLESS-3 "$work/added.ppm"
python3 - "$work/added.ppm" <<'PY' || fail "the added output got no panel"
import sys
data = open(sys.argv[1], 'rb').read()
# sway's bare background is black; the panel's night colour is not
body = data[-3 * 1000:]
sys.exit(0 if any(body) else 1)
PY
swaymsg -q output HEADLESS-2 disable
sleep 1
kill -0 "$hourward_pid" || fail "the program ended when an output went"
covered HEADLESS-1 || fail "the alert closed when an output went"

# The guard has long passed: Return acknowledges.
wtype -k Return
wait_for 10 uncovered HEADLESS-1 || fail "Return did not close the alert"
[ "$(keys_typed)" = 0 ] || fail "keys reached the window behind the alert"

kill -TERM "$hourward_pid"
wait "$hourward_pid" || true
grep -q 'standup-on-sway' "$XDG_DATA_HOME/Hourward/acknowledgments.json" ||
  fail "the ledger has no acknowledgment of the meeting"

# No display at all: the program keeps running and warns once.
env -u WAYLAND_DISPLAY DISPLAY=:987 "$hourward" --background >"$work/headless.log" 2>&1 &
headless_pid=$!
pids+=("$headless_pid")
sleep 4
kill -0 "$headless_pid" || { cat "$work/headless.log" >&2; fail "the program ended without a display"; }
[ "$(grep -c 'No display can be reached' "$work/headless.log")" = 1 ] ||
  { cat "$work/headless.log" >&2; fail "not one warning about the missing display"; }
kill -TERM "$headless_pid"

echo "alert on sway: every check held"
