#!/usr/bin/python3
"""Cold runs of agendafetch against the same read in Python (python_reader.py), same cache, same
machine, taken in turn so that both see the same load.

    agendafetch/bench/python_compare.py [BUILD_DIR] [ITEMS] [RUNS] [rich]

BUILD_DIR defaults to build, ITEMS to 20000 (the benchmark's cache: every tenth item a recurring
series with raw iCalendar data), RUNS to 5 of each; `rich` makes every series the shape calendar
servers write for long-running meetings (several VTIMEZONEs, EXDATE lists, moved instances, long
agendas, see generated_cache.h). The cache is written by the build's
tools/agendafetch_make_cache, as agendafetch_bench writes it. Every run is a fresh process given
the environment the application gives the reader (HOME, PATH, TZ); wall time, CPU time (user and
system, all threads) and peak resident memory come from the kernel's accounting of the child. The
two snapshots must list the same meetings in the same order, or the figures are not printed.

Prints the median of each figure and the ratios of the medians. A benchmark to run by hand, not a
test: it needs Debian's readers and GNU time,
`apt-get install python3-icalendar python3-recurring-ical-events time`.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, cache, environment, output):
    """One run, its snapshot left in `output`: (wall seconds, CPU seconds, peak resident MB).

    The peak comes from /usr/bin/time, a small process that starts the reader: the kernel counts
    what a process held before it ran its program, and this script, started from, is larger than
    the reader it measures."""
    with tempfile.NamedTemporaryFile("r") as peak, open(output, "wb") as snapshot:
        started = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command +
                                 [cache], stdin=subprocess.PIPE, stdout=snapshot, env=environment)
        child.stdin.write(b"[]")
        child.stdin.close()
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - started
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            sys.exit(f"{command[-1]} failed with status {child.returncode}")
        return wall, usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1]) / 1024


def same_meetings(first, second):
    return ([event["id"] for event in first["events"]] ==
            [event["id"] for event in second["events"]] and
            first["events"] == second["events"] and first["skipped"] == second["skipped"])


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo", encoding="utf-8") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"{os.cpu_count()} cores, {model}"


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
    items = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    shape = sys.argv[4:5]
    program = [os.path.join(build, "lib/hourward/agendafetch/agendafetch")]
    reader = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                           "python_reader.py")]

    with tempfile.TemporaryDirectory() as folder:
        cache = os.path.join(folder, "Fantastical-8.fcdata")
        subprocess.run([os.path.join(build, "tools/agendafetch_make_cache"), str(items), cache] +
                       shape, check=True)
        environment = {"HOME": folder, "PATH": "/usr/bin:/bin", "TZ": "Asia/Jerusalem"}
        load_before = os.getloadavg()[0]
        figures = {"agendafetch": [], "python": []}
        outputs = {name: os.path.join(folder, name + ".json") for name in figures}
        for _ in range(runs):
            for name, command in (("agendafetch", program), ("python", reader)):
                figures[name].append(run(command, cache, environment, outputs[name]))
        load_after = os.getloadavg()[0]
        snapshots = {}
        for name, output in outputs.items():
            with open(output, encoding="ascii") as snapshot:
                snapshots[name] = json.load(snapshot)
        # What the Python reader pays before it reads anything: the interpreter and its imports.
        started = time.perf_counter()
        subprocess.run([sys.executable, "-c", "import icalendar, recurring_ical_events, pytz"],
                       check=True, env=environment)
        imports = time.perf_counter() - started

    if not same_meetings(snapshots["agendafetch"], snapshots["python"]):
        sys.exit("the two readers found different meetings: the comparison does not hold")
    print(f"{machine()}; load {load_before:.1f} before, {load_after:.1f} after")
    print(f"{items} items{' (' + shape[0] + ' series)' if shape else ''}, "
          f"{len(snapshots['python']['events'])} meetings found by both, "
          f"{runs} cold runs of each in turn (medians)")
    medians = {}
    for name, rows in figures.items():
        wall, cpu, peak = (statistics.median(column) for column in zip(*rows))
        medians[name] = (wall, cpu)
        print(f"{name:12} {wall * 1000:8.0f} ms wall {cpu * 1000:8.0f} ms CPU {peak:6.1f} MB peak"
              f"   (wall {min(row[0] for row in rows) * 1000:.0f}"
              f"-{max(row[0] for row in rows) * 1000:.0f} ms)")
    print(f"{'':12} of the Python reader's wall time, {imports * 1000:.0f} ms are the interpreter "
          "and its imports")
    print(f"agendafetch is {medians['python'][0] / medians['agendafetch'][0]:.1f}x faster in wall "
          f"time, {medians['python'][1] / medians['agendafetch'][1]:.1f}x in CPU time")


if __name__ == "__main__":
    main()
