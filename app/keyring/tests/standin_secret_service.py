#!/usr/bin/python3
"""A Secret Service stand-in for tests, on the session bus it is given.

It keeps items in memory, speaks the plain transfer session only, and can be steered by the test
through dev.hourward.StandIn on /dev/hourward/StandIn: SetLocked(b) locks or unlocks every item,
SetDelay(d) makes every read's answer (the secret as it was when asked) come that many seconds
late, SetSilent(b) stops answering at all, Quit()
ends the process (the service is gone; the test may start another). Prints "ready" once it owns
its name.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.Secret.Service"
ITEM = "org.freedesktop.Secret.Item"
COLLECTION = "org.freedesktop.Secret.Collection"
PROPS = "org.freedesktop.DBus.Properties"
ROOT = "/org/freedesktop/secrets"
COLLECTION_PATH = ROOT + "/collection/standin"


class State:
    locked = False
    delay = 0.0
    silent = False
    items = {}  # path -> Item
    serial = 0


def steer(async_cb):
    """False when the service is silent: the call is never answered."""
    return not State.silent


def later(reply):
    """Sends a read's answer, taken when it was asked, after the delay: other calls (a save) are
    answered meanwhile."""
    if State.delay:
        GLib.timeout_add(int(State.delay * 1000), lambda: reply() and False)
    else:
        reply()


class Properties:
    def properties(self, interface):
        return {}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties(interface)[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.properties(interface), signature="sv")

    @dbus.service.method(PROPS, in_signature="ssv")
    def Set(self, interface, name, value):
        pass


class Item(Properties, dbus.service.Object):
    def __init__(self, bus, path, attributes, label, secret):
        dbus.service.Object.__init__(self, bus, path)
        self.path = path
        self.attributes = dict(attributes)
        self.label = label
        self.secret = bytes(secret)

    def properties(self, interface):
        return {
            "Locked": dbus.Boolean(State.locked),
            "Attributes": dbus.Dictionary(self.attributes, signature="ss"),
            "Label": dbus.String(self.label),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    def encoded(self, session):
        return dbus.Struct((dbus.ObjectPath(session), dbus.ByteArray(b""),
                            dbus.ByteArray(self.secret), "text/plain"), signature="oayays")

    @dbus.service.method(ITEM, in_signature="o", out_signature="(oayays)",
                         async_callbacks=("ok", "fail"))
    def GetSecret(self, session, ok, fail):
        if not steer(ok):
            return
        if State.locked:
            fail(dbus.DBusException("locked", name="org.freedesktop.Secret.Error.IsLocked"))
            return
        answer = self.encoded(session)
        later(lambda: ok(answer))

    @dbus.service.method(ITEM, in_signature="(oayays)", async_callbacks=("ok", "fail"))
    def SetSecret(self, secret, ok, fail):
        if not steer(ok):
            return
        if State.locked:
            fail(dbus.DBusException("locked", name="org.freedesktop.Secret.Error.IsLocked"))
            return
        self.secret = bytes(secret[2])
        ok()

    @dbus.service.method(ITEM, out_signature="o")
    def Delete(self):
        return dbus.ObjectPath("/")


class Collection(Properties, dbus.service.Object):
    def properties(self, interface):
        return {
            "Items": dbus.Array([dbus.ObjectPath(p) for p in State.items], signature="o"),
            "Label": dbus.String("Stand-in"),
            "Locked": dbus.Boolean(State.locked),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo",
                         async_callbacks=("ok", "fail"))
    def CreateItem(self, properties, secret, replace, ok, fail):
        if not steer(ok):
            return
        if State.locked:
            fail(dbus.DBusException("locked", name="org.freedesktop.Secret.Error.IsLocked"))
            return
        attributes = dict(properties.get(ITEM + ".Attributes", {}))
        for item in State.items.values():
            if replace and item.attributes == attributes:
                item.secret = bytes(secret[2])
                ok(dbus.ObjectPath(item.path), dbus.ObjectPath("/"))
                return
        State.serial += 1
        path = "%s/%d" % (COLLECTION_PATH, State.serial)
        State.items[path] = Item(self.connection, path, attributes,
                                 str(properties.get(ITEM + ".Label", "")), secret[2])
        ok(dbus.ObjectPath(path), dbus.ObjectPath("/"))


class Service(Properties, dbus.service.Object):
    def properties(self, interface):
        return {"Collections": dbus.Array([dbus.ObjectPath(COLLECTION_PATH)], signature="o")}

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo",
                         async_callbacks=("ok", "fail"))
    def OpenSession(self, algorithm, value, ok, fail):
        if not steer(ok):
            return
        if algorithm != "plain":
            fail(dbus.DBusException("plain only",
                                    name="org.freedesktop.DBus.Error.NotSupported"))
            return
        ok(dbus.String("", variant_level=1), dbus.ObjectPath(ROOT + "/session/1"))

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao",
                         async_callbacks=("ok", "fail"))
    def SearchItems(self, attributes, ok, fail):
        if not steer(ok):
            return
        wanted = dict(attributes)
        found = [dbus.ObjectPath(p) for p, item in State.items.items()
                 if all(item.attributes.get(k) == v for k, v in wanted.items())]
        empty = dbus.Array([], signature="o")
        if State.locked:
            ok(empty, dbus.Array(found, signature="o"))
        else:
            ok(dbus.Array(found, signature="o"), empty)

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        # No prompt here: a locked stand-in stays locked until the test unlocks it.
        if State.locked:
            return dbus.Array([], signature="o"), dbus.ObjectPath("/")
        return dbus.Array(objects, signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Lock(self, objects):
        return dbus.Array(objects, signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}",
                         async_callbacks=("ok", "fail"))
    def GetSecrets(self, items, session, ok, fail):
        if not steer(ok):
            return
        answer = {}
        if not State.locked:
            for path in items:
                if str(path) in State.items:
                    answer[dbus.ObjectPath(path)] = State.items[str(path)].encoded(session)
        later(lambda: ok(dbus.Dictionary(answer, signature="o(oayays)")))

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(COLLECTION_PATH if name == "default" else "/")


class Steering(dbus.service.Object):
    @dbus.service.method("dev.hourward.StandIn", in_signature="b")
    def SetLocked(self, locked):
        State.locked = bool(locked)

    @dbus.service.method("dev.hourward.StandIn", in_signature="d")
    def SetDelay(self, seconds):
        State.delay = float(seconds)

    @dbus.service.method("dev.hourward.StandIn", in_signature="b")
    def SetSilent(self, silent):
        State.silent = bool(silent)

    @dbus.service.method("dev.hourward.StandIn")
    def Quit(self):
        GLib.idle_add(loop.quit)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
Service(bus, ROOT)
Collection(bus, COLLECTION_PATH)
Collection(bus, ROOT + "/aliases/default")
Steering(bus, "/dev/hourward/StandIn")
name = dbus.service.BusName("org.freedesktop.secrets", bus, do_not_queue=True)
print("ready", flush=True)
loop = GLib.MainLoop()
loop.run()
sys.exit(0)
