"""What every screen of the X server shows, read from its pixels: the takeover counts as up on a
screen when a corner shows its dark backdrop (the night colour, tinted by the glow that breathes
behind it on a small screen) and both the corner and the centre differ from what the empty screen
showed there. Each thread keeps its own connection (Xlib is not thread-safe)."""

import threading

from Xlib import X, display

# The backdrop's brightest channel: the night colour is (0x12, 0x10, 0x0D), its glow stays dim.
BACKDROP_AT_MOST = 0x60


class Screens:
    def __init__(self, name):
        self.name = name
        self.local = threading.local()
        connection = self.connection()
        self.sizes = []
        for index in range(connection.screen_count()):
            geometry = connection.screen(index).root.get_geometry()
            self.sizes.append((geometry.width, geometry.height))
        self.empty = [(self.pixel(i, *self.corner(i)), self.pixel(i, *self.centre(i)))
                      for i in range(len(self.sizes))]

    def connection(self):
        if getattr(self.local, "display", None) is None:
            self.local.display = display.Display(self.name)
        return self.local.display

    def pixel(self, screen, x, y):
        root = self.connection().screen(screen).root
        data = root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return data[2], data[1], data[0]

    def corner(self, screen):
        return 4, self.sizes[screen][1] - 5

    def centre(self, screen):
        width, height = self.sizes[screen]
        return width // 2, height // 2

    def look(self, screen):
        return self.pixel(screen, *self.corner(screen)), self.pixel(screen, *self.centre(screen))

    def takeover_on(self, screen):
        corner, centre = self.look(screen)
        empty_corner, empty_centre = self.empty[screen]
        return corner != empty_corner and max(corner) <= BACKDROP_AT_MOST and \
            centre != empty_centre

    def without_takeover(self):
        """The screens that do not show the takeover now (empty when every one does)."""
        try:
            return [i for i in range(len(self.sizes)) if not self.takeover_on(i)]
        except Exception:  # a connection lost to a busy server: ask again on a new one
            self.local.display = None
            return list(range(len(self.sizes)))

    def close(self):
        if getattr(self.local, "display", None) is not None:
            self.local.display.close()
            self.local.display = None
