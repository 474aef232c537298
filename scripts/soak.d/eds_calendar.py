"""The data server's side of the run: a CalDAV calendar on Radicale that the Evolution data server
reads, meetings added to it through the data server's own client, and the calendar factory's
process found by its bus name (so that only this session's factory is stopped or killed)."""

import socket
import subprocess
import sys
import time
from pathlib import Path

REGISTRY = "/usr/libexec/evolution-source-registry"
FACTORY_NAME = "org.gnome.evolution.dataserver.Calendar8"
SOURCE_UID = "soak-team"


def installed():
    return Path(REGISTRY).exists() and subprocess.run(["which", "radicale"],
                                                      capture_output=True).returncode == 0


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def start_radicale(session, folder):
    store = folder / "collections"
    team = store / "collection-root" / "soak" / "team"
    team.mkdir(parents=True)
    (team / ".Radicale.props").write_text('{"tag": "VCALENDAR", "D:displayname": "Team"}')
    port = free_port()
    config = folder / "radicale.conf"
    config.write_text(f"[server]\nhosts = 127.0.0.1:{port}\n[auth]\ntype = none\n"
                      f"[rights]\ntype = authenticated\n[storage]\nfilesystem_folder = {store}\n"
                      "[logging]\nlevel = warning\n")
    server = session.spawn(["radicale", "--config", str(config)], stdout=subprocess.DEVNULL,
                           stderr=open(folder / "radicale.log", "w"))
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            break
        except OSError:
            time.sleep(0.2)
    else:
        raise RuntimeError("Radicale did not start")
    sources = Path(session.env["XDG_CONFIG_HOME"]) / "evolution" / "sources"
    sources.mkdir(parents=True, exist_ok=True)
    (sources / "soak-account.source").write_text(
        "[Data Source]\nDisplayName=Soak Server\nEnabled=true\nParent=\n")
    (sources / f"{SOURCE_UID}.source").write_text(
        "[Data Source]\nDisplayName=Team\nEnabled=true\nParent=soak-account\n\n"
        f"[Authentication]\nHost=127.0.0.1\nMethod=none\nPort={port}\nUser=\n\n"
        "[Security]\nMethod=none\n\n[Calendar]\nBackendName=caldav\nSelected=true\n\n"
        "[Offline]\nStaySynchronized=true\n\n[Refresh]\nEnabled=true\nIntervalMinutes=1\n\n"
        "[WebDAV Backend]\nResourcePath=/soak/team/\n")
    return server


def add_event(env, uid, title, start):
    """Adds one meeting through the data server (a child process: GLib's client stays out of the
    driver). Returns the child's error text, empty on success."""
    result = subprocess.run([sys.executable, __file__, "add", uid, title, str(int(start))],
                            env=env, capture_output=True, text=True, timeout=90)
    return "" if result.returncode == 0 else (result.stderr.strip()[-300:] or "failed")


def factory_pids(session):
    """The calendar factory of this session and its backend subprocesses."""
    import dbus
    bus_object = session.session_bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    bus = dbus.Interface(bus_object, "org.freedesktop.DBus")
    if not bus.NameHasOwner(FACTORY_NAME):
        return []
    pid = int(bus.GetConnectionUnixProcessID(FACTORY_NAME))
    pids = [pid]
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                pids.append(int(entry.name))
    return pids


def _add(uid, title, start):
    import gi
    gi.require_version("ECal", "2.0")
    gi.require_version("EDataServer", "1.2")
    gi.require_version("ICalGLib", "3.0")
    from gi.repository import ECal, EDataServer, ICalGLib
    registry = EDataServer.SourceRegistry.new_sync(None)
    source = registry.ref_source(SOURCE_UID)
    client = ECal.Client.connect_sync(source, ECal.ClientSourceType.EVENTS, 30, None)
    event = ICalGLib.Component.new(ICalGLib.ComponentKind.VEVENT_COMPONENT)
    event.set_uid(uid)
    event.set_summary(title)
    utc = ICalGLib.Timezone.get_utc_timezone()
    event.set_dtstart(ICalGLib.Time.new_from_timet_with_zone(start, False, utc))
    event.set_dtend(ICalGLib.Time.new_from_timet_with_zone(start + 1800, False, utc))
    event.set_dtstamp(ICalGLib.Time.new_current_with_zone(utc))
    event.set_location(f"https://zoom.us/j/{abs(hash(uid)) % 10**10}")
    client.create_object_sync(event, ECal.OperationFlags.NONE, None)


if __name__ == "__main__" and sys.argv[1] == "add":
    _add(sys.argv[2], sys.argv[3], int(sys.argv[4]))
