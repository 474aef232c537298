"""Samples processes from /proc (open descriptors, threads, resident memory, CPU time) and judges
their growth: the least-squares slope over the steady samples, projected to a day, against a
budget. A process that was restarted during the run (the keyring daemon, the calendar factory)
is judged by the slope shared by its lives, each life with its own level."""

import math
import os
import time

TICKS = os.sysconf("SC_CLK_TCK")
DAY = 86400
# Growth a day that passes: what a program meant to run for weeks may gain.
BUDGET = {"rss_mb": 20.0, "fds": 2.0, "threads": 1.0}
# Steady minutes from which the slope decides even where its uncertainty straddles the budget.
DECIDING_SPAN_MIN = 20
# Before that span, how far beyond the budget a growth must be to count.
SHORT_SPAN_FACTOR = 10
# Samples of a life after its start that are left out (a fresh daemon fills its caches).
LIFE_WARM_UP = 60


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
    return {"at": time.time(), "pid": pid, "fds": fds, "threads": int(status["Threads"][0]),
            "rss_mb": int(status["VmRSS"][0]) / 1024, "cpu_s": cpu}


def try_sample(pid):
    try:
        return sample(pid)
    except (OSError, KeyError, IndexError, ValueError):
        return None  # the process ended between the look-up and the reading


def shared_slope(lives):
    """Least-squares slope (per second) of y on t common to every life, with its standard error;
    `lives` is a list of [(t, y)]. None when the samples cannot give one."""
    sxx = sxy = 0.0
    residual_terms = []
    count = 0
    for points in lives:
        if len(points) < 2:
            continue
        mt = sum(t for t, _ in points) / len(points)
        my = sum(y for _, y in points) / len(points)
        sxx += sum((t - mt) ** 2 for t, _ in points)
        sxy += sum((t - mt) * (y - my) for t, y in points)
        residual_terms.append((points, mt, my))
        count += len(points)
    if sxx <= 0:
        return None
    slope = sxy / sxx
    degrees = count - len(residual_terms) - 1
    if degrees <= 0:
        return slope, math.inf
    squares = sum((y - my - slope * (t - mt)) ** 2
                  for points, mt, my in residual_terms for t, y in points)
    return slope, math.sqrt(squares / degrees / sxx)


def judge(samples, warm_up_s):
    """Per resource: the range, the slope a day with its uncertainty, and the verdict: "within"
    when even the slope's upper bound (two standard errors) stays inside the budget, "grows" when
    its lower bound exceeds it (before the steady samples span DECIDING_SPAN_MIN minutes: exceeds
    SHORT_SPAN_FACTOR budgets); between the two, the slope decides once they span that long, and
    before that the verdict is "cannot judge yet"."""
    if not samples:
        return {}
    lives = {}
    for s in samples:
        lives.setdefault(s["pid"], []).append(s)
    result = {}
    for key, budget in BUDGET.items():
        steady = []
        for life in lives.values():
            start = life[0]["at"] if len(lives) > 1 else samples[0]["at"]
            skip = LIFE_WARM_UP if len(lives) > 1 else warm_up_s
            steady.append([(s["at"], s[key]) for s in life if s["at"] - start >= skip])
        fit = shared_slope(steady)
        values = [s[key] for s in samples]
        entry = {"min": min(values), "max": max(values), "lives": len(lives),
                 "span_min": sum((p[-1][0] - p[0][0]) for p in steady if len(p) > 1) / 60}
        if fit is None:
            entry.update(per_day=None, error_per_day=None, verdict="cannot judge yet")
        else:
            slope, error = fit
            per_day, error_per_day = slope * DAY, error * DAY
            low, high = per_day - 2 * error_per_day, per_day + 2 * error_per_day
            decides = entry["span_min"] >= DECIDING_SPAN_MIN
            # A few minutes cannot tell a leak from a process still settling (a fresh daemon
            # fills its caches for minutes): before the deciding span only a growth far beyond
            # the budget counts, as a leak of something for every alert is.
            if low > (budget if decides else SHORT_SPAN_FACTOR * budget):
                verdict = "grows"
            elif high <= budget:
                verdict = "within"
            elif decides:
                # Long enough for the slope itself to decide; a growth must also stand out of
                # the noise (integer counts that step up and down are not a leak).
                verdict = "grows" if per_day > budget and low > 0 else "within"
            else:
                verdict = "cannot judge yet"
            entry.update(per_day=per_day, error_per_day=error_per_day, verdict=verdict)
        entry["budget"] = budget
        result[key] = entry
    ordered = sorted(samples, key=lambda s: s["at"])
    hours = max((ordered[-1]["at"] - ordered[0]["at"]) / 3600, 1e-9)
    cpu = sum(life[-1]["cpu_s"] - life[0]["cpu_s"] for life in lives.values())
    result["cpu_s"] = {"per_hour": cpu / hours,
                       "total": sum(life[-1]["cpu_s"] for life in lives.values())}
    return result
