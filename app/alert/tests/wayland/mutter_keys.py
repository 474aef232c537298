#!/usr/bin/python3
"""A keyboard for mutter headless, through its RemoteDesktop D-Bus interface.

mutter ends a remote-desktop session when the process that made it leaves the bus, so this one
process holds the session for the whole test. It prints "ready" once the session has started
(the seat has a keyboard from then on), then reads key names from standard input, one a line
("Return"), and types each: pressed, then released. It prints "typed NAME" after each.
"""
import sys

from gi.repository import Gio, GLib

KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "a": 0x61}

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, args=None, reply=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                         reply and GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000, None)


session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
               "CreateSession", reply="(o)").unpack()[0]
call(session, "org.gnome.Mutter.RemoteDesktop.Session", "Start")
print("ready", flush=True)
for line in sys.stdin:
    name = line.strip()
    if name not in KEYSYMS:
        print(f"unknown key {name}", file=sys.stderr, flush=True)
        continue
    for pressed in (True, False):
        call(session, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym",
             GLib.Variant("(ub)", (KEYSYMS[name], pressed)))
    print(f"typed {name}", flush=True)
call(session, "org.gnome.Mutter.RemoteDesktop.Session", "Stop")
