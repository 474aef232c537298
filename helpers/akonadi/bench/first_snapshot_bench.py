#!/usr/bin/env python3
"""What the KDE calendars helper costs, over a private Akonadi (run it inside scripts/with-akonadi):
first_snapshot_bench.py HELPER [RUNS]. Adds an iCalendar file resource holding 2,000 events, 200
of them weekly series, all in the helper's window; waits until Akonadi holds them; then times RUNS
(default 5) one-snapshot runs of the helper (wall time and peak resident memory each) and watches
a running helper for 20 s without a change, reporting the processor time it used meanwhile.
"""
import datetime
import os
import resource
import subprocess
import sys
import tempfile
import time

import dbus

EVENTS = 2000
SERIES = 200


def calendar(now):
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Hourward bench//EN"]
    stamp = now.strftime("%Y%m%dT%H%M%SZ")
    for n in range(EVENTS):
        start = now + datetime.timedelta(hours=1 + (n * 13) % (13 * 24), minutes=(n * 7) % 60)
        end = start + datetime.timedelta(minutes=30)
        lines += ["BEGIN:VEVENT", f"UID:bench-{n}", f"DTSTAMP:{stamp}",
                  "DTSTART:" + start.strftime("%Y%m%dT%H%M%SZ"),
                  "DTEND:" + end.strftime("%Y%m%dT%H%M%SZ"), f"SUMMARY:Meeting {n}",
                  f"LOCATION:https://zoom.us/j/{5550000 + n}"]
        if n < SERIES:
            lines.append("RRULE:FREQ=WEEKLY")
        lines.append("END:VEVENT")
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


def add_resource(path):
    config = os.environ["XDG_CONFIG_HOME"]
    with open(os.path.join(config, "akonadi_ical_resource_0rc"), "w") as rc:
        rc.write(f"[General]\nPath={path}\nDisplayName=Bench\n")
    agents = dbus.Interface(dbus.SessionBus().get_object("org.freedesktop.Akonadi.Control",
                                                         "/AgentManager"),
                            "org.freedesktop.Akonadi.AgentManager")
    agents.createAgentInstance("akonadi_ical_resource")


# Wall time of one run, and the peak resident memory of the largest helper run so far (the
# waiting runs before were the same program over the same calendar).
def one_snapshot(helper):
    started = time.monotonic()
    subprocess.run([helper, "--once"], capture_output=True, check=True)
    return time.monotonic() - started, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    helper = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "bench.ics")
    now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
    with open(path, "w") as out:
        out.write(calendar(now))
    add_resource(path)
    # Akonadi reads the file in the resource's own time: wait until the helper sees every event.
    for _ in range(600):
        line = subprocess.run([helper, "--once"], capture_output=True).stdout
        if line.count(b'"uid":"bench-') >= EVENTS:
            break
        time.sleep(0.5)
    else:
        sys.exit("Akonadi never held the bench calendar")
    occurrences = line.count(b'"uid":"bench-')
    print(f"first snapshot of {EVENTS} events ({SERIES} weekly series), {occurrences} occurrences, "
          f"{len(line)} bytes")
    for n in range(runs):
        took, peak = one_snapshot(helper)
        print(f"  run {n + 1}: {took * 1000:.0f} ms wall, peak resident {peak / 1024:.1f} MB")

    watching = subprocess.Popen([helper], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    watching.stdout.readline()
    time.sleep(2)
    before = cpu_seconds(watching.pid)
    time.sleep(20)
    used = cpu_seconds(watching.pid) - before
    watching.stdin.close()
    watching.wait(10)
    print(f"a running helper over 20 s without a change: {used * 1000:.0f} ms of processor time")


main()
