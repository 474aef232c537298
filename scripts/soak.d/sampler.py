"""Samples one process from /proc: open descriptors, threads, resident memory, CPU time."""

import os
import time

TICKS = os.sysconf("SC_CLK_TCK")


def sample(pid):
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    status = {}
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            key, _, value = line.partition(":")
            status[key] = value.split()
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime
    return {"at": time.time(), "fds": fds, "threads": int(status["Threads"][0]),
            "rss_mb": int(status["VmRSS"][0]) / 1024, "cpu_s": cpu}


# A resource grows when the later half of the run (after warm-up) sits above the earlier half by
# more than a fixed allowance: medians keep a single busy moment (a request in flight, a burst of
# drawing) from counting, and the allowance is what a leak of one item per meeting would pass.
ALLOWANCE = {"fds": 3, "threads": 2, "rss_mb": 12.0}


def trend(samples, warm_up_s):
    if not samples:
        return {}
    start = samples[0]["at"]
    steady = [s for s in samples if s["at"] - start >= warm_up_s] or samples
    half = len(steady) // 2
    first, second = steady[:max(half, 1)], steady[half:]

    def median(values):
        values = sorted(values)
        return values[len(values) // 2]

    hours = max((steady[-1]["at"] - steady[0]["at"]) / 3600, 1e-9)
    result = {}
    for key, allowance in ALLOWANCE.items():
        a, b = median([s[key] for s in first]), median([s[key] for s in second])
        result[key] = {"first": a, "second": b, "per_hour": (steady[-1][key] - steady[0][key]) / hours,
                       "min": min(s[key] for s in samples), "max": max(s[key] for s in samples),
                       "grows": b - a > allowance}
    cpu_hours = max((samples[-1]["at"] - samples[0]["at"]) / 3600, 1e-9)
    result["cpu_s"] = {"per_hour": (samples[-1]["cpu_s"] - samples[0]["cpu_s"]) / cpu_hours,
                       "total": samples[-1]["cpu_s"], "grows": False}
    return result
