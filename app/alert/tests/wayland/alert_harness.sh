# What the tests of the real program under a compositor share (sourced, not run): a private work
# folder removed at the end with every process started through `started`, a failure that shows
# the program's log and the keys the window behind received, a wait, and a private home whose
# calendar holds one video meeting whose alert falls due soon.

work=$(mktemp -d)
# The unprivileged test user must reach the files it is handed.
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# runs the command in the background and ends it with the test
started() {
  "$@" &
  pids+=($!)
}

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/hourward.log" ] && { echo "--- hourward's log" >&2; cat "$work/hourward.log" >&2; }
  [ -f "$work/keys" ] && { echo "--- keyboard events of the window behind" >&2; cat "$work/keys" >&2; }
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

# Presses only: the Return that acknowledges the alert is pressed while the alert has the keyboard,
# and its release may reach the window that gets the keyboard back once the alert has gone.
keys_typed() { grep -c '^key .* down$' "$work/keys" || true; }

# A private home whose calendar holds the video meeting $1 starting in $2 seconds: its alert falls
# due a minute before. Each meeting gets a home of its own, so a test can run the program again.
home_with_meeting() {
  local root=$work/$1
  export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
  export XDG_CACHE_HOME=$root/cache LC_ALL=C.UTF-8 TZ=UTC
  unset QT_QPA_PLATFORM
  mkdir -p "$HOME" "$XDG_DATA_HOME/Hourward/calendars/Work"
  local start end
  start=$(date -u -d "@$(($(date +%s) + $2))" +%Y%m%dT%H%M%SZ)
  end=$(date -u -d "@$(($(date +%s) + $2 + 1800))" +%Y%m%dT%H%M%SZ)
  printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 PRODID:-//Hourward tests//EN BEGIN:VEVENT \
    UID:"$1" DTSTAMP:"$start" DTSTART:"$start" DTEND:"$end" SUMMARY:Standup \
    LOCATION:https://zoom.us/j/5550100 END:VEVENT END:VCALENDAR \
    >"$XDG_DATA_HOME/Hourward/calendars/Work/standup.ics"
}

# whether the ledger records the meeting, the only one, as acknowledged
acknowledged() { grep -q '"acknowledged":true' "$XDG_DATA_HOME/Hourward/acknowledgments.json" 2>/dev/null; }

# Whether OCR reads, in the picture $1, the meeting's title, the countdown's unit (the alert
# opens a minute before the start, so for its first second the clock may still show 1:00
# minutes) and the three buttons (shows_alert.sh); what it misses, on standard error.
alert_read() {
  "$(dirname "${BASH_SOURCE[0]}")/shows_alert.sh" "$1" Standup "seconds|minutes" "Join meeting" \
    "I’m ready" "Remind me in 30 seconds"
}

# Fails unless the picture $1 of the output or screen $2 can be read (alert_read). The picture
# is kept, outside the work folder, when it fails.
legible() {
  local why kept
  why=$(alert_read "$1" 2>&1) && return 0
  kept=$(mktemp "${TMPDIR:-/tmp}/unreadable-alert-XXXXXX")
  cp "$1" "$kept"
  fail "the alert on $2 cannot be read (the picture is kept as $kept): $why"
}

# Fails when the program's output $1 holds a QML warning or error: a view given less than it
# needs, or a broken binding, says so there and nowhere else.
qml_clean() {
  local found
  found=$(grep -E '\.qml:[0-9]+|TypeError|ReferenceError|QQmlComponent|Binding loop' "$1" || true)
  [ -z "$found" ] || fail "QML warnings in the program's output: $found"
}

# Fails unless the command $1, which writes a screenshot of the output or screen $3 into the file
# $2, shows a legible alert within 10 s: on a loaded machine the first frame may take a moment
# to reach the screen after the alert's window does.
legible_soon() {
  shot_read() { "$1" "$2" && alert_read "$2" >/dev/null 2>&1; }
  wait_for 10 shot_read "$1" "$2" || legible "$2" "$3"
}
