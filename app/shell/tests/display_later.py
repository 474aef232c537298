"""A start without a display takes one when it comes. The program starts in a private home on a
private session bus with no display it can reach; an X server (Xvfb) starts afterwards, and an
alert that falls due then must cover the screen on time and take its answer.

Cases:
- the platform named (QT_QPA_PLATFORM=xcb) and the display variable set, but no X server yet (as
  a unit started before the session's display is up): the program finds the server itself;
- no display variable at all: a later launch with a display hands over to the running copy and
  exits;
- no display variable at all: the display is imported later into the user's service manager (a
  stand-in on the private bus answers its Environment property), as a session does for a unit
  started before it.

And on sway (display_later_sway.sh runs it as a user sway accepts): no display at the start,
sway (headless, one output) afterwards, and a later launch on it hands over; the alert's
layer-shell surface must cover the output, read from a screenshot (grim).

Usage: display_later.py [--sway] HOURWARD   (inside a private session bus:
scripts/with-keyring --no-keyring, or dbus-run-session)
"""

import os
import shutil
import threading
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from Xlib import X, display as xdisplay

NIGHT = (0x12, 0x10, 0x0D)
LEAD = 60  # the alert comes up a minute before the meeting
# On time: the program records the showing within this of the due time (it is punctual to a few
# tenths of a second; the allowance is for a loaded machine building the alert's first windows),
# and every pixel check after that is a bound, not a measure.
LATE_AFTER = 3.0


def fail(text):
    print(f"display_later: {text}", file=sys.stderr)
    sys.exit(1)


def wait_until(condition, seconds, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


def stamp(at):
    return time.strftime("%Y%m%dT%H%M%SZ", time.gmtime(at))


def bus_owner():
    result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetNameOwner",
                             "string:dev.hourward.Hourward"], capture_output=True, text=True)
    if result.returncode != 0:
        return None
    return result.stdout.split('"')[1] if '"' in result.stdout else None


def free_display():
    for number in range(140, 200):
        if not Path(f"/tmp/.X11-unix/X{number}").exists() and not Path(f"/tmp/.X{number}-lock").exists():
            return f":{number}"
    fail("no free X display number")


def pixel(name, x, y):
    connection = xdisplay.Display(name)
    try:
        root = connection.screen().root
        data = root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
    finally:
        connection.close()
    return data[2], data[1], data[0]


def near(colour, target, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


def takeover_shown(name, width, height, background):
    """The takeover on the whole screen: its plain night colour in a corner, and the centre no
    longer the empty screen's."""
    return near(pixel(name, 4, height - 5), NIGHT) and \
        pixel(name, width // 2, height // 2) != background


class ServiceManager:
    """org.freedesktop.systemd1 on the private session bus, answering only the Environment
    property of its Manager, which starts without any display variable."""

    def __init__(self):
        import dbus
        import dbus.mainloop.glib
        import dbus.service
        from gi.repository import GLib

        dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
        self.environment = ["LANG=C.UTF-8"]
        manager = self

        class Properties(dbus.service.Object):
            @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss",
                                 out_signature="v")
            def Get(self, interface, name):
                if interface != "org.freedesktop.systemd1.Manager" or name != "Environment":
                    raise dbus.exceptions.DBusException("unknown property")
                return dbus.Array(manager.environment, signature="s")

        self.bus = dbus.SessionBus()
        self.name = dbus.service.BusName("org.freedesktop.systemd1", self.bus)
        self.object = Properties(self.bus, "/org/freedesktop/systemd1")
        self.loop = GLib.MainLoop()
        threading.Thread(target=self.loop.run, daemon=True).start()

    def stop(self):
        self.loop.quit()


class Case:
    def __init__(self, program, name, with_variable, manager=None):
        self.program = program
        self.name = name
        self.with_variable = with_variable
        self.manager = manager
        self.dir = Path(tempfile.mkdtemp(prefix="hourward-display-later."))
        self.processes = []
        self.display = free_display()
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM")}
        for folder in ("home", "config", "data", "cache", "state"):
            (self.dir / folder).mkdir()
        env.update(HOME=str(self.dir / "home"), XDG_CONFIG_HOME=str(self.dir / "config"),
                   XDG_DATA_HOME=str(self.dir / "data"), XDG_CACHE_HOME=str(self.dir / "cache"),
                   XDG_STATE_HOME=str(self.dir / "state"), GSETTINGS_BACKEND="memory")
        if with_variable:
            env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.env = env
        (self.dir / "config" / "Hourward").mkdir()
        (self.dir / "config" / "Hourward" / "Hourward.conf").write_text(
            "[General]\nsoundEnabled=false\n")

    def log(self, text):
        print(f"[{self.name}] {text}", flush=True)

    def spawn(self, args, env, **kwargs):
        process = subprocess.Popen(args, env=env, **kwargs)
        self.processes.append(process)
        return process

    def write_meeting(self, start):
        folder = self.dir / "data" / "Hourward" / "calendars" / "Work"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "standup.ics").write_text(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//EN\r\n"
            f"BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:{stamp(start)}\r\nDTSTART:{stamp(start)}\r\n"
            f"DTEND:{stamp(start + 1800)}\r\nSUMMARY:Standup\r\n"
            "LOCATION:https://zoom.us/j/5550100123\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")

    def ledger(self):
        try:
            import json
            return json.loads((self.dir / "data" / "Hourward" / "acknowledgments.json").read_text())
        except (OSError, ValueError):
            return {}

    def run(self):
        # Due 60 s after the start: time for the program to start, the server to come and the
        # program to move, on a loaded machine.
        start = int(time.time()) + 60 + LEAD
        due = start - LEAD
        self.write_meeting(start)
        self.errors = open(self.dir / "hourward.log", "w")
        app = self.spawn([self.program, "--background"], self.env, stdout=subprocess.DEVNULL,
                         stderr=self.errors)
        if not wait_until(lambda: bus_owner() is not None, 30):
            fail(f"{self.name}: the program never took its name on the bus")
        first_owner = bus_owner()
        time.sleep(3)
        if app.poll() is not None:
            fail(f"{self.name}: the program ended without a display (status {app.returncode})")

        xvfb = self.spawn(["Xvfb", self.display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                          os.environ, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        number = self.display[1:]
        if not wait_until(lambda: Path(f"/tmp/.X11-unix/X{number}").exists(), 20):
            fail(f"{self.name}: Xvfb did not start")
        server_up = time.time()
        background = pixel(self.display, 512, 384)
        if self.manager is not None:
            # As `systemctl --user import-environment DISPLAY` does once the display is up.
            self.manager.environment = ["LANG=C.UTF-8", f"DISPLAY={self.display}"]
        elif not self.with_variable:
            later = subprocess.run([self.program], env=dict(self.env, DISPLAY=self.display),
                                   capture_output=True, text=True, timeout=60)
            if later.returncode != 0:
                fail(f"{self.name}: the later launch ended with {later.returncode}: {later.stderr}")
            self.log(f"later launch: {later.stderr.strip()}")
        if not wait_until(lambda: bus_owner() not in (None, first_owner), 30):
            fail(f"{self.name}: the program did not move to the display")
        self.log(f"moved {time.time() - server_up:.1f} s after the X server came up")
        if app.poll() is not None:
            fail(f"{self.name}: the program ended instead of moving (status {app.returncode})")

        if time.time() > due - 2:
            fail(f"{self.name}: too slow a start to test the alert (moved at {due - time.time():+.1f} s "
                 "from due)")
        if not wait_until(lambda: takeover_shown(self.display, 1024, 768, background),
                          due - time.time() + 30, 0.25):
            fail(f"{self.name}: no alert covered the screen by 30 s after it fell due")
        seen = time.time()
        shown_at = self.ledger().get(next(iter(self.ledger()), ""), {}).get("shownAt")
        self.log(f"alert on screen {seen - due:+.2f} s from due (ledger: "
                 f"{(shown_at - due) if shown_at else float('nan'):+.2f} s)")
        if shown_at is None or shown_at - due > LATE_AFTER:
            fail(f"{self.name}: the alert came late")
        # Still up a few seconds on, then answered with Return.
        time.sleep(3)
        if not takeover_shown(self.display, 1024, 768, background):
            fail(f"{self.name}: the alert did not stay up")
        time.sleep(1)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"],
                       env=dict(os.environ, DISPLAY=self.display), check=False)
        if not wait_until(lambda: any(r.get("acknowledged") for r in self.ledger().values()), 20):
            fail(f"{self.name}: the answer was not recorded")
        app.terminate()
        try:
            status = app.wait(20)
        except subprocess.TimeoutExpired:
            fail(f"{self.name}: the program did not end on SIGTERM")
        if status != 0:
            fail(f"{self.name}: the program ended with {status} on SIGTERM")
        self.log("passed")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        if hasattr(self, "errors"):
            self.errors.close()
            text = (self.dir / "hourward.log").read_text()
            if text.strip():
                print(f"[{self.name}] program's log:\n{text}", flush=True)
        shutil.rmtree(self.dir, ignore_errors=True)


SWAY_CONFIG = """output HEADLESS-1 resolution 1280x800 position 0,0
xwayland disable
"""


def screenshot(env):
    """The output as rows of (r, g, b), from grim's PPM."""
    data = subprocess.run(["grim", "-t", "ppm", "-"], env=env, capture_output=True,
                          timeout=30).stdout
    parts = data.split(maxsplit=4)
    if len(parts) < 5 or parts[0] != b"P6":
        return None
    width, height, pixels = int(parts[1]), int(parts[2]), parts[4]
    return width, height, pixels


def ppm_pixel(shot, x, y):
    width, _, pixels = shot
    at = (y * width + x) * 3
    return tuple(pixels[at:at + 3])


class SwayCase(Case):
    """The program without a display, then sway, then a later launch on it."""

    def __init__(self, program):
        super().__init__(program, "later launch on sway hands over", False)
        self.runtime = self.dir / "runtime"
        self.runtime.mkdir(mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = str(self.runtime)

    def run(self):
        start = int(time.time()) + 60 + LEAD
        due = start - LEAD
        self.write_meeting(start)
        self.errors = open(self.dir / "hourward.log", "w")
        app = self.spawn([self.program, "--background"], self.env, stdout=subprocess.DEVNULL,
                         stderr=self.errors)
        if not wait_until(lambda: bus_owner() is not None, 30):
            fail(f"{self.name}: the program never took its name on the bus")
        first_owner = bus_owner()
        time.sleep(3)
        if app.poll() is not None:
            fail(f"{self.name}: the program ended without a display (status {app.returncode})")

        (self.dir / "sway.conf").write_text(SWAY_CONFIG)
        sway_env = dict(PATH=os.environ["PATH"], HOME=str(self.dir / "home"),
                        XDG_RUNTIME_DIR=str(self.runtime), WLR_BACKENDS="headless",
                        WLR_HEADLESS_OUTPUTS="1", WLR_RENDERER="pixman",
                        WLR_LIBINPUT_NO_DEVICES="1")
        self.spawn(["sway", "--config", str(self.dir / "sway.conf")], sway_env,
                   stdout=subprocess.DEVNULL, stderr=open(self.dir / "sway.log", "w"))
        sockets = lambda: [p.name for p in self.runtime.glob("wayland-*")
                           if not p.name.endswith(".lock")]
        if not wait_until(lambda: sockets(), 30):
            fail(f"{self.name}: sway made no socket: {(self.dir / 'sway.log').read_text()}")
        wayland = dict(self.env, WAYLAND_DISPLAY=sockets()[0])
        time.sleep(1)
        empty = screenshot(wayland)
        if empty is None:
            fail(f"{self.name}: grim took no picture of the output")
        later = subprocess.run([self.program], env=wayland, capture_output=True, text=True,
                               timeout=60)
        if later.returncode != 0:
            fail(f"{self.name}: the later launch ended with {later.returncode}: {later.stderr}")
        self.log(f"later launch: {later.stderr.strip()}")
        if not wait_until(lambda: bus_owner() not in (None, first_owner), 30):
            fail(f"{self.name}: the program did not move to sway")
        if app.poll() is not None:
            fail(f"{self.name}: the program ended instead of moving (status {app.returncode})")
        if time.time() > due - 2:
            fail(f"{self.name}: too slow a start to test the alert")

        width, height = empty[0], empty[1]
        corner, centre = (4, height - 5), (width // 2, height // 2)

        def covered():
            shot = screenshot(wayland)
            return shot is not None and \
                ppm_pixel(shot, *corner) != ppm_pixel(empty, *corner) and \
                max(ppm_pixel(shot, *corner)) <= 0x60 and \
                ppm_pixel(shot, *centre) != ppm_pixel(empty, *centre)

        if not wait_until(covered, due - time.time() + 30, 0.5):
            fail(f"{self.name}: no alert covered the output by 30 s after it fell due")
        seen = time.time()
        shown_at = self.ledger().get(next(iter(self.ledger()), ""), {}).get("shownAt")
        self.log(f"alert on the output {seen - due:+.2f} s from due (ledger: "
                 f"{(shown_at - due) if shown_at else float('nan'):+.2f} s)")
        if shown_at is None or shown_at - due > LATE_AFTER:
            fail(f"{self.name}: the alert came late")
        # Answering through the layer-shell surface's keyboard is the alert tests' business on
        # sway; here the alert has to stay up until the program is stopped.
        for _ in range(5):
            time.sleep(1)
            if not covered():
                fail(f"{self.name}: the alert did not stay up")
        app.terminate()
        try:
            status = app.wait(20)
        except subprocess.TimeoutExpired:
            fail(f"{self.name}: the program did not end on SIGTERM")
        if status != 0:
            fail(f"{self.name}: the program ended with {status} on SIGTERM")
        self.log("passed")


def main():
    if sys.argv[1] == "--sway":
        case = SwayCase(sys.argv[2])
        try:
            case.run()
        finally:
            case.stop()
        return 0
    program = sys.argv[1]
    for name, with_variable in (("server comes later", True), ("later launch hands over", False)):
        case = Case(program, name, with_variable)
        try:
            case.run()
        finally:
            case.stop()
    manager = ServiceManager()
    case = Case(program, "imported into the service manager", False, manager)
    try:
        case.run()
    finally:
        case.stop()
        manager.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
