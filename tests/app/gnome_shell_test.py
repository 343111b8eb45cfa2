#!/usr/bin/python3
"""The installed program as GNOME Shell sees it: the Shell matches its
window to the desktop entry, and loads its icon at the sizes its Alt+Tab
switcher asks for (a blank tile otherwise).

Usage: gnome_shell_test.py CMAKE BUILD_DIR [unittest options]
installs the build (cmake --install, the program's component) into a
temporary prefix, then runs the tests on GNOME Shell from
scripts/on-display.sh --desktop gnome-shell, with the prefix's bin on PATH
and its share first in XDG_DATA_DIRS, as a package's files are in /usr.
Its status is 77, the tests skipped, where the Shell cannot run.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
APP_ID = "com.pellucan.Tallywick"
# altTab.js: the app switcher's icon sizes, the largest that fits first.
SWITCHER_SIZES = [96, 64, 48, 32, 22]


def poll_until(condition, seconds=10):
    """condition()'s first true value, or its last value after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


class Shell:
    """GNOME Shell over the session bus, in the unsafe mode on-display.sh
    puts it in."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def _call(self, name, path, method, args, reply):
        return self.bus.call_sync(
            name, path, name, method, args, GLib.VariantType(reply),
            Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def eval(self, code):
        """The value of the JavaScript `code` run in the Shell."""
        ok, result = self._call("org.gnome.Shell", "/org/gnome/Shell",
                                "Eval", GLib.Variant("(s)", (code,)),
                                "(bs)")
        if not ok:
            raise AssertionError(f"the Shell failed to run {code!r}: "
                                 f"{result}")
        return json.loads(result) if result else None

    def windows(self):
        """The Shell's windows, each a dict of what Introspect gives."""
        (windows,) = self._call("org.gnome.Shell.Introspect",
                                "/org/gnome/Shell/Introspect", "GetWindows",
                                None, "(a{ta{sv}})")
        return list(windows.values())


class ShellViewTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shell = Shell()
        cls.program = subprocess.Popen(["tallywick"])
        cls.window = poll_until(lambda: next(
            (w for w in cls.shell.windows()
             if w.get("title") == "Tallywick"), None))

    @classmethod
    def tearDownClass(cls):
        cls.program.terminate()
        cls.program.wait()

    def test_window_is_the_desktop_entrys(self):
        self.assertIsNotNone(self.window, "the Shell has no Tallywick window")
        print(f"[ shell ] window: {self.window}", file=sys.stderr)
        self.assertEqual(f"{APP_ID}.desktop", self.window["app-id"])
        self.assertEqual("Tallywick", self.shell.eval(
            f"Shell.AppSystem.get_default().lookup_app('{APP_ID}.desktop')"
            ".get_name()"))

    def test_icon_loads_at_the_switchers_sizes(self):
        # Each icon as the switcher makes it, on the stage (an icon loads
        # once it is there); its image is the content of its one child,
        # which stays empty when the image does not load.
        self.shell.eval(
            f"const app = Shell.AppSystem.get_default()"
            f".lookup_app('{APP_ID}.desktop');"
            f"global.tallywickIcons = {SWITCHER_SIZES}.map(size => {{"
            "    const icon = app.create_icon_texture(size);"
            "    Main.uiGroup.add_child(icon);"
            "    return icon;"
            "}); undefined")
        loaded = (
            "global.tallywickIcons.map(icon => {"
            "    const image = icon.get_first_child();"
            "    return image && image.content"
            "        ? image.content.get_preferred_size().slice(1) : null;"
            "})")
        sizes = []

        def all_loaded():
            sizes[:] = self.shell.eval(loaded)
            return all(sizes)
        poll_until(all_loaded, 5)
        self.shell.eval("global.tallywickIcons.forEach(i => i.destroy());"
                        "delete global.tallywickIcons; undefined")
        print(f"[ shell ] icon images: {sizes}", file=sys.stderr)
        for size, image in zip(SWITCHER_SIZES, sizes):
            with self.subTest(size=size):
                self.assertEqual([size, size], image,
                                 f"no {size} px icon image")


def run_on_the_shell(cmake, build):
    prefix = tempfile.mkdtemp(prefix="tallywick-shell-")
    try:
        subprocess.run([cmake, "--install", build, "--prefix", prefix,
                        "--component", "tallywick"], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ)
        env["PATH"] = f"{prefix}/bin:{env.get('PATH', '/usr/bin:/bin')}"
        env["XDG_DATA_DIRS"] = f"{prefix}/share:" + env.get(
            "XDG_DATA_DIRS", "/usr/local/share:/usr/share")
        return subprocess.run(
            [os.path.join(SOURCE, "scripts", "on-display.sh"),
             "--desktop", "gnome-shell", os.path.abspath(__file__),
             "--in-shell"] + sys.argv[3:], env=env).returncode
    finally:
        shutil.rmtree(prefix)


if __name__ == "__main__":
    # The tests run in the source tree: leave no bytecode there.
    sys.dont_write_bytecode = True
    if len(sys.argv) > 1 and sys.argv[1] == "--in-shell":
        unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(run_on_the_shell(sys.argv[1], sys.argv[2]))
