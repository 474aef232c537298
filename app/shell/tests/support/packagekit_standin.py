#!/usr/bin/python3
"""A stand-in for the PackageKit daemon on a test bus.

Speaks the part of PackageKit's D-Bus interface that Hourward uses: the VersionMajor property,
CreateTransaction, and on a transaction SetHints, RefreshCache, GetUpdates and UpdatePackages with
their Package, ErrorCode and Finished signals, sent after the call has returned as the daemon does.

Usage: packagekit_standin.py SCENARIO.json LOG.jsonl   (the bus is DBUS_SESSION_BUS_ADDRESS)

The scenario (all keys optional):
  "refuse": true                      the daemon refuses every call (AccessDenied)
  "updates": [[info, id, summary]]    what GetUpdates reports
  "errors": {"Method": [code, text]}  that method ends with this error code and exit "failed"
  "install": {"source": p, "target": q}  UpdatePackages copies p beside q and renames it over q
  "finishAfter": milliseconds         how long a transaction runs after the call (20)
  "crashOn": "Method"                 the daemon dies during that method's transaction
Every call is appended to the log as one JSON object per line: {"method", "args"}.
"""

import json
import os
import shutil
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.PackageKit"
ROOT = "/org/freedesktop/PackageKit"
TRANSACTION = "org.freedesktop.PackageKit.Transaction"
EXIT_SUCCESS = 1
EXIT_FAILED = 2

scenario = json.load(open(sys.argv[1]))
log_path = sys.argv[2]


def plain(value):
    if isinstance(value, (dbus.Array, list)):
        return [plain(item) for item in value]
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.UInt64, dbus.UInt32, dbus.Int32, dbus.Int64)):
        return int(value)
    return str(value)


def log(method, *args):
    with open(log_path, "a") as out:
        out.write(json.dumps({"method": method, "args": [plain(a) for a in args]}) + "\n")


def refuse_if_asked():
    if scenario.get("refuse"):
        raise dbus.exceptions.DBusException(
            "Not allowed", name="org.freedesktop.DBus.Error.AccessDenied")


class Transaction(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.path = path

    @dbus.service.method(TRANSACTION, in_signature="as", out_signature="")
    def SetHints(self, hints):
        log("SetHints", hints)

    @dbus.service.method(TRANSACTION, in_signature="b", out_signature="")
    def RefreshCache(self, force):
        log("RefreshCache", force)
        self.later("RefreshCache", [])

    @dbus.service.method(TRANSACTION, in_signature="t", out_signature="")
    def GetUpdates(self, filter_bits):
        log("GetUpdates", filter_bits)
        self.later("GetUpdates", scenario.get("updates", []))

    @dbus.service.method(TRANSACTION, in_signature="tas", out_signature="")
    def UpdatePackages(self, flags, package_ids):
        log("UpdatePackages", flags, package_ids)
        install = scenario.get("install")
        if install and "UpdatePackages" not in scenario.get("errors", {}):
            staged = install["target"] + ".dpkg-new"
            shutil.copyfile(install["source"], staged)
            os.chmod(staged, 0o755)
            os.rename(staged, install["target"])
        self.later("UpdatePackages", [])

    def later(self, method, packages):
        if scenario.get("crashOn") == method:
            GLib.timeout_add(20, lambda: os._exit(3))
            return

        def report():
            for info, package_id, summary in packages:
                self.Package(info, package_id, summary)
            error = scenario.get("errors", {}).get(method)
            if error:
                self.ErrorCode(error[0], error[1])
            self.Finished(EXIT_FAILED if error else EXIT_SUCCESS, 5)
            return False

        GLib.timeout_add(scenario.get("finishAfter", 20), report)

    @dbus.service.signal(TRANSACTION, signature="uss")
    def Package(self, info, package_id, summary):
        pass

    @dbus.service.signal(TRANSACTION, signature="us")
    def ErrorCode(self, code, details):
        pass

    @dbus.service.signal(TRANSACTION, signature="uu")
    def Finished(self, exit_code, runtime):
        pass


class Daemon(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, ROOT)
        self.bus = bus
        self.count = 0
        self.transactions = []

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        log("Get", interface, name)
        refuse_if_asked()
        if name == "VersionMajor":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException(
            "No such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(SERVICE, in_signature="", out_signature="o")
    def CreateTransaction(self):
        log("CreateTransaction")
        refuse_if_asked()
        self.count += 1
        path = "/%d_standin" % self.count
        self.transactions.append(Transaction(self.bus, path))
        return dbus.ObjectPath(path)


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
daemon = Daemon(bus)
name = dbus.service.BusName(SERVICE, bus)
print("ready", flush=True)
GLib.MainLoop().run()
