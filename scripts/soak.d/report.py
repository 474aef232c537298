"""The run's one table."""


def render(r):
    t = r["trends"]
    out = []
    row = lambda label, value, verdict="": out.append(f"| {label} | {value} | {verdict} |")
    out.append(f"Soak run of {r['minutes']:.0f} minutes, {r['date']}, on {r['machine']}")
    out.append("")
    out.append("| Check | Result | |")
    out.append("|---|---|---|")
    ok = lambda good: "ok" if good else "FAIL"
    row("alerts due", r["due"])
    row("alerts missed", len([m for m in r["misses"] if m.startswith("missed")]))
    row("on every screen (corner and centre) within 3 s of due, recorded within 1.5 s (or of the "
        "wake, or of the answer to the alert up before it), and up until answered",
        r["shown_in_time"], ok(r["shown_in_time"] == r["due"]))
    row("acknowledgments recorded", f"{r['acks']} (" + ", ".join(
        f"{mode} {a}/{n}" for mode, (n, a) in sorted(r["by_mode"].items())) + ")",
        ok(r["acks"] == r["due"]))
    row("phone pushes accepted", f"{r['pushes']} for {r['due']} meetings"
        + (f"; wrong: {r['wrong_pushes']}" if r["wrong_pushes"] else ""),
        ok(not r["wrong_pushes"]))
    row("pushes refused by the service (bad request)", r["refused"], ok(r["refused"] == 0))
    row("alerts or pushes for deleted meetings", r["decoy_pushes"], ok(r["decoy_pushes"] == 0))
    row("data lost (manual meetings, settings, credentials)",
        ", ".join(r["lost"]) or "none", ok(not r["lost"]))
    for process, resources in t.items():
        for key, label in (("fds", "open descriptors"), ("threads", "threads"),
                           ("rss_mb", "resident memory, MB")):
            if key not in resources:
                continue
            v = resources[key]
            slope = ("no slope yet" if v["per_day"] is None else
                     f"{v['per_day']:+.3g} ± {2 * v['error_per_day']:.2g} a day")
            lives = f" over {v['lives']} lives" if v["lives"] > 1 else ""
            verdict = {"within": "ok", "grows": "FAIL"}.get(
                v["verdict"], "FAIL (cannot judge)" if r["judging"] else "cannot judge yet")
            row(f"{process}: {label}", f"{v['min']:.4g}–{v['max']:.4g}; {slope} over "
                f"{v['span_min']:.0f} steady minutes{lives} (budget {v['budget']:g} a day)",
                verdict)
        if "cpu_s" in resources:
            row(f"{process}: CPU time", f"{resources['cpu_s']['total']:.1f} s; "
                f"{resources['cpu_s']['per_hour']:.1f} s per hour", "")
    row("faults injected", ", ".join(f"{k} ×{n}" for k, n in r["faults"].items()))
    row("faults that could not be injected",
        ", ".join(f"{k} ×{n}" for k, n in r["missing"].items()) or "none",
        "ok" if not r["missing"] else ("allowed" if r.get("allow_missing") else "FAIL"))
    row("calendar changes", ", ".join(f"{k} ×{n}" for k, n in r["changes"].items()))
    row("failed requests answered by the fake", r["failed_requests"])
    for line in r["misses"]:
        out.append("MISS " + line)
    for line in r["findings"]:
        out.append("FINDING " + line)
    for line in r["warnings"]:
        out.append("program stderr: " + line)
    return "\n".join(out)
