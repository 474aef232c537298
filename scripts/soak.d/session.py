"""The desktop session the program runs in: an X server with two screens, a private session bus
with a real gnome-keyring, and a private "system" bus on which a logind stand-in announces sleep
and wake. Every process started here is ended by stop()."""

import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

import dbus

KEYRING_PASSWORD = b"soak-throwaway-password"
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  {services}
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def wait_until(condition, seconds, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


class Session:
    def __init__(self, scratch):
        self.scratch = scratch
        self.processes = []
        self.env = dict(os.environ)
        for name in ("home", "config", "data", "cache", "run", "system"):
            (scratch / name).mkdir(mode=0o700, exist_ok=True)
        self.env.update(HOME=str(scratch / "home"), XDG_CONFIG_HOME=str(scratch / "config"),
                        XDG_DATA_HOME=str(scratch / "data"), XDG_CACHE_HOME=str(scratch / "cache"),
                        XDG_RUNTIME_DIR=str(scratch / "run"), GSETTINGS_BACKEND="memory",
                        QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.keyring = None

    def spawn(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def start(self):
        self.start_x()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.start_bus("session", self.scratch / "run",
                                                              self.activatable_services())
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.start_bus("system", self.scratch / "system")
        self.start_keyring()
        self.session_bus = dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        self.logind = Logind(self.env["DBUS_SYSTEM_BUS_ADDRESS"])

    def activatable_services(self):
        """Only the data server starts by activation: a keyring the run killed must stay away
        until the run restarts it, not come back unlocked-by-nobody through activation."""
        folder = self.scratch / "services"
        folder.mkdir(exist_ok=True)
        for service in Path("/usr/share/dbus-1/services").glob(
                "org.gnome.evolution.dataserver.*.service"):
            shutil.copy(service, folder)
        return folder

    def start_x(self):
        read, write = os.pipe()
        self.xvfb = self.spawn(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset",
                                "-screen", "0", "1280x800x24", "-screen", "1", "1024x768x24"],
                               pass_fds=(write,), stdout=subprocess.DEVNULL,
                               stderr=open(self.scratch / "xvfb.log", "w"))
        os.close(write)
        number = os.read(read, 32).decode().strip()
        # The read end stays open for the server's life: Xvfb fails when a later write finds the
        # pipe closed.
        self.display_pipe = read
        if not number:
            raise RuntimeError("Xvfb did not report its display")
        self.env["DISPLAY"] = ":" + number

    def start_bus(self, kind, folder, services=None):
        config = self.scratch / f"{kind}.conf"
        config.write_text(BUS_CONFIG.format(
            kind=kind, folder=folder,
            services=f"<servicedir>{services}</servicedir>" if services else ""))
        bus = self.spawn(["dbus-daemon", "--nofork", "--config-file", str(config),
                          "--print-address=1"], stdout=subprocess.PIPE,
                         stderr=open(self.scratch / f"{kind}-bus.log", "w"))
        return bus.stdout.readline().decode().strip()

    def start_keyring(self):
        """The daemon unlocks (or first creates) the login keyring with the password on stdin."""
        self.keyring = self.spawn(["gnome-keyring-daemon", "--foreground", "--unlock",
                                   "--components=secrets",
                                   "--control-directory=" + str(self.scratch / "run" / "keyring")],
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.keyring.stdin.write(KEYRING_PASSWORD)
        self.keyring.stdin.close()
        if not wait_until(self.keyring_owned, 10):
            raise RuntimeError("gnome-keyring-daemon did not take the Secret Service name")

    def keyring_owned(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply",
                                 "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus.NameHasOwner",
                                 "string:org.freedesktop.secrets"],
                                env=self.env, capture_output=True, text=True)
        return "boolean true" in result.stdout

    def kill_keyring(self):
        self.keyring.send_signal(signal.SIGKILL)
        self.keyring.wait()
        wait_until(lambda: not self.keyring_owned(), 5)

    def secret_service(self):
        return dbus.Interface(self.session_bus.get_object("org.freedesktop.secrets",
                                                          "/org/freedesktop/secrets"),
                              "org.freedesktop.Secret.Service")

    def lock_keyring(self):
        self.secret_service().Lock([dbus.ObjectPath(LOGIN)])

    def unlock_keyring(self):
        # Unlocking through the Secret Service needs a prompt; gnome-keyring's own interface takes
        # the password directly, over a "plain" session (the bus is private to this run).
        service = self.secret_service()
        _, session = service.OpenSession("plain", dbus.String("", variant_level=1))
        internal = dbus.Interface(self.session_bus.get_object("org.freedesktop.secrets",
                                                              "/org/freedesktop/secrets"),
                                  "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface")
        internal.UnlockWithMasterPassword(
            dbus.ObjectPath(LOGIN),
            dbus.Struct((session, dbus.ByteArray(b""), dbus.ByteArray(KEYRING_PASSWORD),
                         "text/plain"), signature="oayays"))

    def keyring_locked(self):
        properties = dbus.Interface(self.session_bus.get_object("org.freedesktop.secrets", LOGIN),
                                    "org.freedesktop.DBus.Properties")
        return bool(properties.Get("org.freedesktop.Secret.Collection", "Locked"))

    def secret(self, account):
        result = subprocess.run(["secret-tool", "lookup", "service", "dev.hourward.Hourward",
                                 "account", account], env=self.env, capture_output=True)
        return result.stdout if result.returncode == 0 else None

    def store_secret(self, account, value):
        subprocess.run(["secret-tool", "store", "--label=Hourward: " + account, "service",
                        "dev.hourward.Hourward", "account", account], env=self.env, input=value,
                       check=True)

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGCONT)
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


LOGIN = "/org/freedesktop/secrets/collection/login"


class Logind:
    """Owns org.freedesktop.login1 on the private system bus and sends its sleep signal. Nothing
    else of logind is offered: the program only listens."""

    def __init__(self, address):
        self.bus = dbus.bus.BusConnection(address)
        self.bus.request_name("org.freedesktop.login1")

    def prepare_for_sleep(self, starting):
        message = dbus.lowlevel.SignalMessage("/org/freedesktop/login1",
                                              "org.freedesktop.login1.Manager", "PrepareForSleep")
        message.append(dbus.Boolean(starting))
        self.bus.send_message(message)
        self.bus.flush()
