#pragma once

class QScreen;
class QWindow;

// What every alert panel's window is, whatever draws inside it: frameless over the whole display,
// above every other window and on every workspace, never hiding on its own. On X11 it bypasses the
// window manager (which could otherwise stack a focused full-screen window above it or leave it on
// one workspace); only the panel that takes the keyboard asks for input focus, and on X11 holds it
// (X11KeyboardHold). Input reaching it in its first moments on screen is dropped (InputGuard).
namespace AlertWindow {

// Sets the flags, the title and the geometry of `window` for `screen`, and guards its input.
void prepare(QWindow& window, QScreen* screen, bool takesKeyboard);
// Covers the display and, for the keyboard panel, takes input focus.
void present(QWindow& window, bool takesKeyboard);

} // namespace AlertWindow
