#!/usr/bin/python3
"""The built program on mutter's Wayland, driven by real keys through
mutter's remote-desktop interface and read back through AT-SPI: Enter
converts, Tab walks the fields and the button, Ctrl+A opens the About box
and Alt+X ends the program with status 0.

Usage, inside mutter's Wayland session (scripts/on-display.sh --desktop
mutter-wayland): wayland_keys_test.py PROGRAM [unittest options]
"""

import os
import subprocess
import sys
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The tests run in the source tree: leave no bytecode there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from remote_desktop import RemoteKeyboard  # noqa: E402

PROGRAM = None


def poll_until(condition, seconds=10):
    """condition()'s first true value, or None after `seconds`."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        # AT-SPI learns of new and closed windows through its events.
        while context.pending():
            context.iteration(False)
        value = condition()
        if value or time.monotonic() > deadline:
            return value or None
        time.sleep(0.05)


def descendants(accessible):
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def label_of(accessible):
    """The accessible's name, or else the name of what labels it."""
    name = accessible.get_name()
    if name:
        return name
    for relation in accessible.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            return relation.get_target(0).get_name()
    return ""


def is_focused(accessible):
    # Without a main loop nothing updates AT-SPI's cache: ask the program.
    accessible.clear_cache()
    return accessible.get_state_set().contains(Atspi.StateType.FOCUSED)


class Program:
    """The program started as a user starts it, and its accessible
    application once it shows up on the accessibility bus."""

    def __init__(self):
        self.process = subprocess.Popen([PROGRAM], stderr=subprocess.PIPE,
                                        text=True)
        self.application = poll_until(self._find_application)
        self.stderr = ""

    def _find_application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            if (application is not None and
                    application.get_process_id() == self.process.pid):
                return application
        return None

    def windows(self, *roles):
        if self.application is None:
            return []
        self.application.clear_cache()
        found = []
        for i in range(self.application.get_child_count()):
            window = self.application.get_child_at_index(i)
            if window is not None and window.get_role() in roles:
                found.append(window)
        return found

    def frame(self):
        frames = self.windows(Atspi.Role.FRAME)
        return frames[0] if frames else None

    def fields(self):
        """Label -> text field of the main window."""
        frame = self.frame()
        if frame is None:
            return {}
        return {label_of(a): a for a in descendants(frame)
                if a.get_role() == Atspi.Role.TEXT}

    def convert_button(self):
        for a in descendants(self.frame()):
            if a.get_role() == Atspi.Role.PUSH_BUTTON and \
                    a.get_name() == "Convert":
                return a
        return None

    def focused(self):
        """The focused control of the main window, or None."""
        frame = self.frame()
        if frame is None:
            return None
        return next((a for a in descendants(frame) if is_focused(a)), None)

    def exit_status(self, seconds=10):
        try:
            _, self.stderr = self.process.communicate(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None
        return self.process.returncode

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.exit_status()


class WaylandKeysTest(unittest.TestCase):
    def setUp(self):
        # The keyboard is on the seat before the window maps, as a real
        # one would be.
        self.keyboard = RemoteKeyboard().start()
        self.addCleanup(self.keyboard.stop)
        self.program = Program()
        self.addCleanup(self.program.end)
        self.assertIsNotNone(self.program.application,
                             "the program never reached the accessibility bus")
        self.fields = poll_until(
            lambda: len(self.program.fields()) == 3 and self.program.fields())
        self.assertEqual(sorted(self.fields or {}),
                         ["Binary", "Decimal", "Hex"])
        # Keys typed before the window has the keyboard focus are lost.
        self.assertTrue(
            poll_until(lambda: is_focused(self.fields["Decimal"])),
            "the Decimal field never got the keyboard focus")

    def texts(self):
        return {label: Atspi.Text.get_text(field, 0, -1)
                for label, field in self.fields.items()}

    def type_keys(self, *combinations):
        for combination in combinations:
            self.keyboard.press(combination)

    def test_enter_converts_what_was_typed(self):
        self.type_keys("2", "5", "5", "Return")
        expected = {"Decimal": "255", "Hex": "FF", "Binary": "11111111"}
        poll_until(lambda: self.texts() == expected)
        self.assertEqual(self.texts(), expected)

    def test_tab_walks_decimal_hex_binary_convert(self):
        self.assertTrue(is_focused(self.fields["Decimal"]))
        button = self.program.convert_button()
        self.assertIsNotNone(button)
        for target, name in ((self.fields["Hex"], "Hex"),
                             (self.fields["Binary"], "Binary"),
                             (button, "Convert")):
            self.type_keys("Tab")
            self.assertTrue(poll_until(lambda: is_focused(target)),
                            f"Tab did not move the focus to {name}")

    def test_ctrl_a_in_a_field_opens_the_about_box(self):
        boxes = (Atspi.Role.ALERT, Atspi.Role.DIALOG)
        self.type_keys("ctrl+a")
        about = poll_until(lambda: self.program.windows(*boxes))
        self.assertTrue(about, "Ctrl+A opened no About box")
        texts = [a.get_name() for a in descendants(about[0])]
        self.assertIn("About Tallywick", texts)
        # Enter goes to the box once its button has the focus.
        self.assertTrue(poll_until(
            lambda: any(is_focused(a) for a in descendants(about[0]))),
            "the About box never got the keyboard focus")
        self.type_keys("Return")
        self.assertTrue(
            poll_until(lambda: not self.program.windows(*boxes)),
            "Enter did not close the About box")
        # The main window still takes keys, once the focus is back in it.
        self.assertTrue(
            poll_until(lambda: is_focused(self.fields["Decimal"])),
            "the focus did not come back to the Decimal field")
        self.type_keys("1", "Return")
        poll_until(lambda: self.texts()["Binary"] == "1")
        self.assertEqual(self.texts()["Hex"], "1")

    def test_alt_x_ends_the_program_with_status_0(self):
        self.type_keys("1", "2", "alt+x")
        self.assertEqual(self.program.exit_status(), 0)
        complaints = [line for line in self.program.stderr.splitlines()
                      if "Gtk-WARNING" in line or "Gtk-CRITICAL" in line]
        self.assertEqual(complaints, [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
