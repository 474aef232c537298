"""Answers the full-screen alert as a person would: Return, or a click on one of its buttons.
The buttons are found on a picture of the primary screen: the first button ("Join meeting") is
the only area filled with the accent colour in the lower part of the alert; the row of three is
centred, 14 pixels apart, so "I’m ready" begins right after it and "Remind me in 30 seconds"
ends as far right of the centre as "Join meeting" begins left of it."""

import subprocess

from Xlib import X, display

ACCENT = (0xE8, 0x89, 0x5A)
SPACING = 14


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True).returncode == 0


def press_return(env):
    return xdotool(env, "key", "--clearmodifiers", "Return")


def join_button(env):
    """The accent-filled button's box (left, top, right, bottom) on screen 0 and the screen's
    width. The button is the lowest accent-coloured band of the picture: rows are scanned from the
    bottom up, and the band ends at the first row without the colour, so an accent-coloured dial
    above it does not count."""
    screen_display = display.Display(env["DISPLAY"] + ".0")
    try:
        root = screen_display.screen().root
        geometry = root.get_geometry()
        width, height = geometry.width, geometry.height
        top = height // 3
        image = root.get_image(0, top, width, height - top, X.ZPixmap, 0xFFFFFFFF)
    finally:
        screen_display.close()
    data = image.data
    pixel = len(data) // ((height - top) * width)
    box = None
    for y in range(height - top - 1, -1, -1):
        row = y * width * pixel
        xs = [x for x in range(0, width, 2) if accent(data, row + x * pixel)]
        if xs:
            line = [min(xs), y + top, max(xs), y + top]
            box = line if box is None else [min(box[0], line[0]), line[1], max(box[2], line[2]),
                                            box[3]]
        elif box is not None:
            break
    if box is None or box[2] - box[0] < 40 or box[3] - box[1] < 20:
        return None, width
    return box, width


def accent(data, i):
    b, g, r = data[i], data[i + 1], data[i + 2]
    return abs(r - ACCENT[0]) < 10 and abs(g - ACCENT[1]) < 10 and abs(b - ACCENT[2]) < 10


def click(env, x, y):
    return xdotool(env, "mousemove", "--screen", "0", str(x), str(y), "click", "1")


def click_ready(env):
    box, _ = join_button(env)
    if not box:
        return False
    return click(env, box[2] + SPACING + 30, (box[1] + box[3]) // 2)


def click_snooze(env):
    box, width = join_button(env)
    if not box:
        return False
    right = width - box[0]
    return click(env, right - 30, (box[1] + box[3]) // 2)
