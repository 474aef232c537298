#!/usr/bin/env python3
"""Captures one output of kwin through its ScreenShot2 D-Bus interface (which kwin answers
unasked under KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1) and writes it as a binary PPM, as grim
would: kwin_screenshot.py OUTPUT FILE. kwin writes the raw pixels into a pipe it is handed and
answers with their layout. Exits 1 when kwin refuses or the output does not exist.
"""
import os
import sys
import threading

import dbus

# QImage formats kwin answers with: 32-bit pixels, stored B, G, R, A/X in memory
BGRX_FORMATS = {4, 5, 6}


def capture(output):
    bus = dbus.SessionBus()
    shooter = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                             "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    chunks = []
    # kwin writes from its own thread once it answers; the pipe is drained meanwhile so that a
    # picture larger than the pipe cannot stall it.
    reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: os.read(read_end, 1 << 16), b"")))
    reader.start()
    try:
        results = shooter.CaptureScreen(output, {"native-resolution": True},
                                        dbus.types.UnixFd(write_end), timeout=20)
    finally:
        os.close(write_end)
    reader.join(20)
    os.close(read_end)
    return results, b"".join(chunks)


def main():
    output, path = sys.argv[1], sys.argv[2]
    try:
        results, data = capture(output)
    except dbus.DBusException as error:
        print(f"kwin_screenshot: {error.get_dbus_message()}", file=sys.stderr)
        return 1
    width, height = int(results["width"]), int(results["height"])
    stride, fmt = int(results["stride"]), int(results["format"])
    if fmt not in BGRX_FORMATS or len(data) < stride * height:
        print(f"kwin_screenshot: format {fmt}, {len(data)} bytes", file=sys.stderr)
        return 1
    rgb = bytearray()
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        rgb += bytes(b for x in range(0, len(row), 4) for b in (row[x + 2], row[x + 1], row[x]))
    with open(path, "wb") as picture:
        picture.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)
    return 0


sys.exit(main())
