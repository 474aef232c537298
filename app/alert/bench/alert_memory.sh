#!/usr/bin/env bash
# What showing alerts costs the running application in memory: started in the tray under a private
# X server with two screens and a private session bus with a keyring, it is asked for the sample
# alert (the tray's "Preview screen alert") ALERTS times in a row; each alert stays up HOLD seconds
# and is answered with Return. Prints resident memory after start-up and after each alert closed:
# VmRSS, its anonymous part, and the file-backed part (libraries, fonts, shaders).
#
#   app/alert/bench/alert_memory.sh [BUILD_DIR] [ALERTS] [HOLD]
#
# Variables the program reads (QSG_RENDER_LOOP, QT_QUICK_BACKEND, MALLOC_TRIM_THRESHOLD_, ...)
# pass through, to compare runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
alerts=${2:-40}
hold=${3:-2}

if [ "${ALERT_MEMORY_INSIDE:-}" != yes ]; then
  export ALERT_MEMORY_INSIDE=yes
  exec "$root/scripts/with-keyring" "$root/scripts/with-xvfb" "$0" "$build" "$alerts" "$hold"
fi

app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  true
}
trap cleanup EXIT

alert_windows() { xdotool search --onlyvisible --name '^Hourward meeting alert$' 2>/dev/null | wc -l; }
wait_for_windows() {
  local want=$1
  for _ in $(seq 300); do
    [ "$(alert_windows)" "$2" "$want" ] && return 0
    sleep 0.05
  done
  echo "the alert windows did not $3 in 15 s" >&2
  return 1
}
preview() {
  gdbus call --session --dest dev.hourward.Hourward --object-path /dev/hourward/Hourward \
    --method org.freedesktop.Application.ActivateAction preview-alert '[]' '{}' >/dev/null
}
memory() {
  awk -v label="$1" '
    FILENAME ~ /status$/ && /^VmRSS:/ { rss = $2 }
    FILENAME ~ /rollup$/ && /^Anonymous:/ { anon = $2 }
    END { printf "%-10s %7.1f MB resident, %7.1f MB anonymous, %6.1f MB file-backed\n",
          label, rss / 1024, anon / 1024, (rss - anon) / 1024 }' \
    "/proc/$app/status" "/proc/$app/smaps_rollup"
}

"$build/bin/hourward" --background 2>"$HOME/errors.log" &
app=$!
for _ in $(seq 100); do
  gdbus introspect --session --dest dev.hourward.Hourward --object-path /dev/hourward/Hourward \
    >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 5 # the first refresh and the keyring's reads
memory "started"
for i in $(seq "$alerts"); do
  preview
  wait_for_windows 1 -ge appear
  sleep "$hold" # past the input guard, and drawing as a person would see it
  xdotool key --clearmodifiers Return
  wait_for_windows 0 -eq close
  sleep 0.5 # the closed panels' deferred deletion
  memory "alert $i"
done
