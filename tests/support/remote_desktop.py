#!/usr/bin/python3
"""Real keys on mutter's Wayland, through mutter's own remote-desktop D-Bus
interface (org.gnome.Mutter.RemoteDesktop), which works headless too.

A session adds a virtual keyboard to mutter's seat; the keys go to the
focused window as a user's would. Keys are evdev key codes, that is physical
keys, so what they type depends on the keyboard layout, as on a real keyboard.

As a module: `with RemoteKeyboard() as keyboard: keyboard.press("ctrl+a")`.
As a program, on the session bus of a running mutter:
    remote_desktop.py KEY...     e.g. remote_desktop.py 2 5 5 Return ctrl+a
"""

import sys

from gi.repository import Gio, GLib

_SERVICE = "org.gnome.Mutter.RemoteDesktop"
_PATH = "/org/gnome/Mutter/RemoteDesktop"
_SESSION = _SERVICE + ".Session"

# linux/input-event-codes.h, for the keys the tests press.
_KEYCODES = {
    "Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "space": 57,
    "ctrl": 29, "shift": 42, "alt": 56,
    "Home": 102, "Up": 103, "Left": 105, "Right": 106, "End": 107,
    "Down": 108, "F10": 68,
}
_KEYCODES.update({d: 11 if d == "0" else 1 + int(d) for d in "0123456789"})
for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    _KEYCODES.update({letter: first + i for i, letter in enumerate(row)})


def keycodes(combination):
    """The key codes of "ctrl+a" or "Return", modifiers first."""
    try:
        return [_KEYCODES[name] for name in combination.split("+")]
    except KeyError as error:
        raise ValueError(f"no key code for {error} in {combination!r}") from None


class RemoteKeyboard:
    """A remote-desktop session of mutter's, from start to stop. Keep it
    open while the program under test runs: stopping it removes the virtual
    keyboard from the seat, and with it the window's keyboard focus."""

    def __init__(self, bus=None):
        self._bus = bus or Gio.bus_get_sync(Gio.BusType.SESSION)
        self._session = None

    def _call(self, path, interface, method, args=None):
        return self._bus.call_sync(_SERVICE, path, interface, method, args,
                                   None, Gio.DBusCallFlags.NONE, 10000, None)

    def start(self):
        (self._session,) = self._call(_PATH, _SERVICE,
                                      "CreateSession").unpack()
        self._call(self._session, _SESSION, "Start")
        # The virtual keyboard joins the seat with its first key, which is
        # lost to the windows: let that be a Shift.
        self.press("shift")
        return self

    def stop(self):
        if self._session:
            self._call(self._session, _SESSION, "Stop")
            self._session = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()

    def key(self, keycode, pressed):
        self._call(self._session, _SESSION, "NotifyKeyboardKeycode",
                   GLib.Variant("(ub)", (keycode, pressed)))

    def press(self, combination):
        """Presses the keys of "ctrl+a" in order and releases them in
        reverse, as fingers do."""
        codes = keycodes(combination)
        for code in codes:
            self.key(code, True)
        for code in reversed(codes):
            self.key(code, False)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with RemoteKeyboard() as keyboard:
        for combination in argv[1:]:
            keyboard.press(combination)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
