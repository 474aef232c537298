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
    row("shown within 1.5 s of due (or of the wake, or of the answer to the alert up before it)",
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
    for key, label in (("fds", "open descriptors"), ("threads", "threads"),
                       ("rss_mb", "resident memory, MB")):
        if key in t:
            v = t[key]
            row(label, f"{v['min']:.4g}–{v['max']:.4g}; median {v['first']:.4g} → "
                f"{v['second']:.4g} (first → second half); {v['per_hour']:+.1f} per hour",
                ok(not v["grows"]))
    if "cpu_s" in t:
        row("CPU time", f"{t['cpu_s']['total']:.1f} s; {t['cpu_s']['per_hour']:.1f} s per hour",
            "")
    row("faults injected", ", ".join(f"{k} ×{n}" for k, n in r["faults"].items()))
    row("calendar changes", ", ".join(f"{k} ×{n}" for k, n in r["changes"].items()))
    row("failed requests answered by the fake", r["failed_requests"])
    for line in r["misses"]:
        out.append("MISS " + line)
    for line in r["findings"]:
        out.append("FINDING " + line)
    for line in r["warnings"]:
        out.append("program stderr: " + line)
    return "\n".join(out)
